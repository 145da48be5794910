// The data-file cipher (AES-128 in counter mode with one change in the key
// expansion) and a hash of the SHA-512 family with changes of our own.
// These make the stored data this program's own format; they are not protection:
// the keys and constants are in the source for anyone to read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The changes of our own, gathered in one place (cipher.cpp). StandardCipherVariant
// switches them all to identity: plain AES-128 and plain SHA-512.
struct CipherVariant {
  uint8_t keyByteXor[3];    // byte op for bytes 1-3 of the substituted key word:
  uint8_t keyByteRotate[3]; //   rotate left by r, then XOR x
  uint64_t startValues[8];
  bool extraRoundTerm;      // XOR a term from e into the choice function
  uint64_t finalXor;        // XORed into each working variable before the add
};
const CipherVariant& ProgramCipherVariant();
const CipherVariant& StandardCipherVariant();

struct AesCtrContext {
  uint8_t roundKeys[176];
  uint8_t counter[16];  // big-endian; the input block of the next keystream block
};

void Aes128ExpandKey(uint8_t roundKeys[176], const uint8_t key[16],
                     const CipherVariant& variant = ProgramCipherVariant());
void Aes128EncryptBlock(uint8_t block[16], const uint8_t roundKeys[176]);
void AesCtrInit(AesCtrContext& ctx, const uint8_t key[16], const uint8_t counter[16],
                const CipherVariant& variant = ProgramCipherVariant());
// Enciphers or deciphers in place; every call starts a fresh keystream block.
void AesCtrXcrypt(AesCtrContext& ctx, uint8_t* buffer, size_t length);

struct Sha512LikeContext {
  uint64_t startValues[8];
  uint64_t roundConstants[80];
  int wordsPerBlock = 16;
  int stateWords = 8;
  int bitsPerBlock = 1024;
  int bitsPerByte = 8;
  int outputWords = 8;
  int bytesPerWord = 8;
  bool extraRoundTerm = false;
  uint64_t finalXor = 0;
};

extern std::string HashSalt;  // appended to every hashed text

Sha512LikeContext& Sha512LikeInit(Sha512LikeContext& ctx,
                                  const CipherVariant& variant = ProgramCipherVariant());
// 128 lowercase hex digits of the hash of text + HashSalt. Every byte counts (zero
// bytes too) and the length is a full 64-bit bit count.
std::string Sha512LikeDigest(const Sha512LikeContext& ctx, const std::string& text);
void Sha512LikeCompress(const Sha512LikeContext& ctx, const uint64_t* blocks, size_t blockCount,
                        uint64_t state[8]);

// The key the archives are enciphered with, and the first counter of entry n of an
// archive with the given 8-byte archive nonce: nonce in bytes 0-7, n in bytes 8-11,
// block number 0 in bytes 12-15. Entries up to 64 GiB never reach the next entry's
// counters, so no two entries of an archive share keystream.
const uint8_t* ArchiveCipherKey();
void ArchiveEntryCounter(const uint8_t nonce[8], uint32_t entryIndex, uint8_t counter[16]);
