/*
 * Implements the program's AES-128 counter-mode cipher and its SHA-512-style hash, each steered by
 * a CipherVariant whose changes sit in the tables at the top. AesCtrInit expands the key with the
 * variant into an AesCtrContext and stores the first counter. AesCtrXcrypt then XORs the buffer
 * with encrypted counters, through the processor's AES instructions on x86-64 when CPUID reports
 * them and through Aes128EncryptBlock otherwise. Sha512LikeInit copies the variant's start values
 * and switches, plus fixed round constants, into a context. Sha512LikeDigest pads text plus
 * HashSalt into 128-byte blocks, runs Sha512LikeCompress over them and hex-encodes the eight state
 * words.
 */
#include "foundation/cipher.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

// ---- Our own constants, all in one place ------------------------------------------
static const CipherVariant kProgramVariant = {
    {0x5A, 0xC3, 0x96},
    {1, 3, 5},
    {0x8c3d37c819544da2ull, 0x73e1996689dcd4d6ull, 0x1dfab7ae32ff9c82ull, 0x679dd514582f9fcfull,
     0x0f6d2b697bd44da8ull, 0x77e36f7304c48942ull, 0x3f9d85a86a1d36c8ull, 0x1112e6ad91d692a1ull},
    true,
    0x5bd1e9955bd1e995ull,
};
// The 16-byte AES-128 key handed out by ArchiveCipherKey; archive entries are kept apart only by
// their counters, not by their keys.
static const uint8_t kArchiveKey[16] = {0x46, 0x45, 0x4e, 0x58, 0x2d, 0x64, 0x61, 0x74,
                                        0x61, 0x2d, 0x6b, 0x65, 0x79, 0x2d, 0x30, 0x31};
// ------------------------------------------------------------------------------------

static const CipherVariant kStandardVariant = {
    {0, 0, 0},
    {0, 0, 0},
    {0x6a09e667f3bcc908ull, 0xbb67ae8584caa73bull, 0x3c6ef372fe94f82bull, 0xa54ff53a5f1d36f1ull,
     0x510e527fade682d1ull, 0x9b05688c2b3e6c1full, 0x1f83d9abfb41bd6bull, 0x5be0cd19137e2179ull},
    false,
    0,
};

// Each accessor returns a reference to a file-scope constant, so a caller may keep the reference
// for the whole run.
const CipherVariant& ProgramCipherVariant() { return kProgramVariant; }
const CipherVariant& StandardCipherVariant() { return kStandardVariant; }
const uint8_t* ArchiveCipherKey() { return kArchiveKey; }

// Read by Sha512LikeDigest on every call, so changing it changes every later digest.
std::string HashSalt;

// Example: entryIndex 0x00000102 puts 00 00 01 02 in bytes 8-11, most significant first, which
// matches the big-endian carry of IncrementCounter.
void ArchiveEntryCounter(const uint8_t nonce[8], uint32_t entryIndex, uint8_t counter[16]) {
  std::memcpy(counter, nonce, 8);
  for (int i = 0; i < 4; ++i) counter[8 + i] = static_cast<uint8_t>(entryIndex >> (24 - 8 * i));
  std::memset(counter + 12, 0, 4);
}

// ---- AES-128 --------------------------------------------------------------------------
static const uint8_t kSbox[256] = {
    0x63, 0x7c, 0x77, 0x7b, 0xf2, 0x6b, 0x6f, 0xc5, 0x30, 0x01, 0x67, 0x2b, 0xfe, 0xd7, 0xab, 0x76,
    0xca, 0x82, 0xc9, 0x7d, 0xfa, 0x59, 0x47, 0xf0, 0xad, 0xd4, 0xa2, 0xaf, 0x9c, 0xa4, 0x72, 0xc0,
    0xb7, 0xfd, 0x93, 0x26, 0x36, 0x3f, 0xf7, 0xcc, 0x34, 0xa5, 0xe5, 0xf1, 0x71, 0xd8, 0x31, 0x15,
    0x04, 0xc7, 0x23, 0xc3, 0x18, 0x96, 0x05, 0x9a, 0x07, 0x12, 0x80, 0xe2, 0xeb, 0x27, 0xb2, 0x75,
    0x09, 0x83, 0x2c, 0x1a, 0x1b, 0x6e, 0x5a, 0xa0, 0x52, 0x3b, 0xd6, 0xb3, 0x29, 0xe3, 0x2f, 0x84,
    0x53, 0xd1, 0x00, 0xed, 0x20, 0xfc, 0xb1, 0x5b, 0x6a, 0xcb, 0xbe, 0x39, 0x4a, 0x4c, 0x58, 0xcf,
    0xd0, 0xef, 0xaa, 0xfb, 0x43, 0x4d, 0x33, 0x85, 0x45, 0xf9, 0x02, 0x7f, 0x50, 0x3c, 0x9f, 0xa8,
    0x51, 0xa3, 0x40, 0x8f, 0x92, 0x9d, 0x38, 0xf5, 0xbc, 0xb6, 0xda, 0x21, 0x10, 0xff, 0xf3, 0xd2,
    0xcd, 0x0c, 0x13, 0xec, 0x5f, 0x97, 0x44, 0x17, 0xc4, 0xa7, 0x7e, 0x3d, 0x64, 0x5d, 0x19, 0x73,
    0x60, 0x81, 0x4f, 0xdc, 0x22, 0x2a, 0x90, 0x88, 0x46, 0xee, 0xb8, 0x14, 0xde, 0x5e, 0x0b, 0xdb,
    0xe0, 0x32, 0x3a, 0x0a, 0x49, 0x06, 0x24, 0x5c, 0xc2, 0xd3, 0xac, 0x62, 0x91, 0x95, 0xe4, 0x79,
    0xe7, 0xc8, 0x37, 0x6d, 0x8d, 0xd5, 0x4e, 0xa9, 0x6c, 0x56, 0xf4, 0xea, 0x65, 0x7a, 0xae, 0x08,
    0xba, 0x78, 0x25, 0x2e, 0x1c, 0xa6, 0xb4, 0xc6, 0xe8, 0xdd, 0x74, 0x1f, 0x4b, 0xbd, 0x8b, 0x8a,
    0x70, 0x3e, 0xb5, 0x66, 0x48, 0x03, 0xf6, 0x0e, 0x61, 0x35, 0x57, 0xb9, 0x86, 0xc1, 0x1d, 0x9e,
    0xe1, 0xf8, 0x98, 0x11, 0x69, 0xd9, 0x8e, 0x94, 0x9b, 0x1e, 0x87, 0xe9, 0xce, 0x55, 0x28, 0xdf,
    0x8c, 0xa1, 0x89, 0x0d, 0xbf, 0xe6, 0x42, 0x68, 0x41, 0x99, 0x2d, 0x0f, 0xb0, 0x54, 0xbb, 0x16};
// kRcon[i / 4] is read for i = 4, 8, ... 40, so indices 1 to 10 are used, one per round key after
// the first.
static const uint8_t kRcon[11] = {0x8d, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1b, 0x36};

static uint8_t Rotl8(uint8_t v, int r) {
  // Masking keeps the count within a byte, so 9 rotates like 1, and 0 returns the byte unchanged;
  // this makes the standard variant's zero rotations an identity.
  r &= 7;
  return r ? static_cast<uint8_t>((v << r) | (v >> (8 - r))) : v;
}

// Builds 11 round keys (44 four-byte words) in place. Words 0-3 are the key itself, and each later
// word is the word four back XORed with the word before it, which is transformed first when it
// starts a new round key.
void Aes128ExpandKey(uint8_t rk[176], const uint8_t key[16], const CipherVariant& variant) {
  std::memcpy(rk, key, 16);
  for (int i = 4; i < 44; ++i) {
    uint8_t t[4];
    std::memcpy(t, rk + 4 * (i - 1), 4);
    if (i % 4 == 0) {
      uint8_t first = t[0];
      // Rotation and substitution happen in one step: byte k takes the S-box of byte k+1 of the
      // previous word, and the first byte wraps to the end.
      t[0] = kSbox[t[1]];
      t[1] = kSbox[t[2]];
      t[2] = kSbox[t[3]];
      t[3] = kSbox[first];
      t[0] ^= kRcon[i / 4];
      // With zero rotations and zero XORs, as in kStandardVariant, this loop changes nothing and
      // the expansion is plain AES-128.
      for (int b = 0; b < 3; ++b)
        t[b + 1] = static_cast<uint8_t>(Rotl8(t[b + 1], variant.keyByteRotate[b]) ^ variant.keyByteXor[b]);
    }
    for (int b = 0; b < 4; ++b) rk[4 * i + b] = rk[4 * (i - 4) + b] ^ t[b];
  }
}

// Doubles x in AES's byte field: a left shift, then a reduction by 0x1b when the top bit was set.
// For example 0x80 gives 0x100 ^ 0x1b, which is cut to 0x1b.
static uint8_t Xtime(uint8_t x) { return static_cast<uint8_t>((x << 1) ^ ((x >> 7) * 0x1b)); }

// State bytes are column-major, s[4 * column + row], the same layout as the round keys, so each
// round's key is XORed byte for byte from offset 16 * round.
void Aes128EncryptBlock(uint8_t s[16], const uint8_t rk[176]) {
  for (int i = 0; i < 16; ++i) s[i] ^= rk[i];
  for (int round = 1; round <= 10; ++round) {
    for (int i = 0; i < 16; ++i) s[i] = kSbox[s[i]];
    uint8_t t[16];
    // Row r moves left by r columns: t[4c + r] takes the byte of column (c + r) % 4, so row 0
    // stays put and row 3 moves by three.
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r) t[4 * c + r] = s[4 * ((c + r) % 4) + r];
    std::memcpy(s, t, 16);
    if (round != 10) {
      for (int c = 0; c < 4; ++c) {
        uint8_t* col = s + 4 * c;
        uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        // Mixing uses a shared XOR: col[0] becomes a0 ^ all ^ 2(a0 ^ a1) = 2a0 ^ 3a1 ^ a2 ^ a3,
        // and each row works the same way with its neighbour. The a0..a3 copies are needed because
        // col is overwritten as it goes.
        uint8_t all = a0 ^ a1 ^ a2 ^ a3;
        col[0] ^= all ^ Xtime(a0 ^ a1);
        col[1] ^= all ^ Xtime(a1 ^ a2);
        col[2] ^= all ^ Xtime(a2 ^ a3);
        col[3] ^= all ^ Xtime(a3 ^ a0);
      }
    }
    for (int i = 0; i < 16; ++i) s[i] ^= rk[16 * round + i];
  }
}

// The context carries no partial keystream, so ctx.counter holds all of the stream position.
void AesCtrInit(AesCtrContext& ctx, const uint8_t key[16], const uint8_t counter[16],
                const CipherVariant& variant) {
  Aes128ExpandKey(ctx.roundKeys, key, variant);
  std::memcpy(ctx.counter, counter, 16);
}

// Adds one as a big-endian number and stops at the first byte that does not wrap: ... 00 ff
// becomes ... 01 00, and all-ff wraps to all-zero.
static void IncrementCounter(uint8_t counter[16]) {
  for (int b = 15; b >= 0; --b)
    if (++counter[b] != 0) break;
}

#if defined(__x86_64__)
// The processor's AES instructions compute the same blocks as Aes128EncryptBlock (their
// state and round keys are the same bytes in the same order), several at a time: a large
// archived file deciphers about as fast as it is read.
static bool HasAesInstructions() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  // CPUID leaf 1 reports the AES instructions in ECX; when __get_cpuid fails, the portable path is
  // used.
  return __get_cpuid(1, &a, &b, &c, &d) && (c & bit_AES) != 0;
}

// The target attribute allows AES intrinsics in this function alone; it is called only after
// HasAesInstructions has answered yes.
__attribute__((target("aes"))) static void XcryptWithAesInstructions(AesCtrContext& ctx, uint8_t* buffer,
                                                                     size_t length) {
  constexpr size_t kBlocks = 8;  // enciphered side by side
  __m128i keys[11];
  for (int r = 0; r < 11; ++r) keys[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ctx.roundKeys + 16 * r));
  while (length > 0) {
    alignas(16) uint8_t stream[16 * kBlocks];
    for (size_t i = 0; i < kBlocks; ++i) {
      std::memcpy(stream + 16 * i, ctx.counter, 16);
      // The counter advances only for blocks that cover bytes of this call, which keeps it in step
      // with the portable path. Twenty bytes use blocks 0 and 1, so the counter moves by 2 in both
      // paths; the other six stream blocks are computed but never applied.
      if (16 * i < length) IncrementCounter(ctx.counter);  // only for the blocks used
    }
    __m128i s[kBlocks];
    for (size_t i = 0; i < kBlocks; ++i)
      s[i] = _mm_xor_si128(_mm_load_si128(reinterpret_cast<const __m128i*>(stream + 16 * i)), keys[0]);
    // Nine full rounds and a last round without mixing equal the ten rounds of Aes128EncryptBlock,
    // with round keys 0 to 10.
    for (int r = 1; r < 10; ++r)
      for (size_t i = 0; i < kBlocks; ++i) s[i] = _mm_aesenc_si128(s[i], keys[r]);
    for (size_t i = 0; i < kBlocks; ++i)
      _mm_store_si128(reinterpret_cast<__m128i*>(stream + 16 * i), _mm_aesenclast_si128(s[i], keys[10]));
    // Each pass consumes up to 128 bytes; a shorter final pass XORs only the bytes that remain.
    const size_t n = std::min(length, sizeof stream);
    for (size_t i = 0; i < n; ++i) buffer[i] ^= stream[i];
    buffer += n;
    length -= n;
  }
}
#endif

void AesCtrXcrypt(AesCtrContext& ctx, uint8_t* buffer, size_t length) {
#if defined(__x86_64__)
  // The static local runs the CPUID check once, on first use, even when first calls come from
  // several threads at once.
  static const bool aesInstructions = HasAesInstructions();
  if (aesInstructions) {
    XcryptWithAesInstructions(ctx, buffer, length);
    return;
  }
#endif
  uint8_t stream[16];
  // Starting at 16 forces a fresh block for the first byte. Leftover keystream is dropped at
  // return, so two 20-byte calls differ from one 40-byte call: the second call starts at counter +
  // 2 and does not reuse the last 12 bytes of block 1.
  size_t used = 16;
  for (size_t i = 0; i < length; ++i) {
    if (used == 16) {
      std::memcpy(stream, ctx.counter, 16);
      Aes128EncryptBlock(stream, ctx.roundKeys);
      IncrementCounter(ctx.counter);
      used = 0;
    }
    buffer[i] ^= stream[used++];
  }
}

// ---- The hash ------------------------------------------------------------------------
static const uint64_t kK[80] = {
    0x428a2f98d728ae22ull, 0x7137449123ef65cdull, 0xb5c0fbcfec4d3b2full, 0xe9b5dba58189dbbcull,
    0x3956c25bf348b538ull, 0x59f111f1b605d019ull, 0x923f82a4af194f9bull, 0xab1c5ed5da6d8118ull,
    0xd807aa98a3030242ull, 0x12835b0145706fbeull, 0x243185be4ee4b28cull, 0x550c7dc3d5ffb4e2ull,
    0x72be5d74f27b896full, 0x80deb1fe3b1696b1ull, 0x9bdc06a725c71235ull, 0xc19bf174cf692694ull,
    0xe49b69c19ef14ad2ull, 0xefbe4786384f25e3ull, 0x0fc19dc68b8cd5b5ull, 0x240ca1cc77ac9c65ull,
    0x2de92c6f592b0275ull, 0x4a7484aa6ea6e483ull, 0x5cb0a9dcbd41fbd4ull, 0x76f988da831153b5ull,
    0x983e5152ee66dfabull, 0xa831c66d2db43210ull, 0xb00327c898fb213full, 0xbf597fc7beef0ee4ull,
    0xc6e00bf33da88fc2ull, 0xd5a79147930aa725ull, 0x06ca6351e003826full, 0x142929670a0e6e70ull,
    0x27b70a8546d22ffcull, 0x2e1b21385c26c926ull, 0x4d2c6dfc5ac42aedull, 0x53380d139d95b3dfull,
    0x650a73548baf63deull, 0x766a0abb3c77b2a8ull, 0x81c2c92e47edaee6ull, 0x92722c851482353bull,
    0xa2bfe8a14cf10364ull, 0xa81a664bbc423001ull, 0xc24b8b70d0f89791ull, 0xc76c51a30654be30ull,
    0xd192e819d6ef5218ull, 0xd69906245565a910ull, 0xf40e35855771202aull, 0x106aa07032bbd1b8ull,
    0x19a4c116b8d2d0c8ull, 0x1e376c085141ab53ull, 0x2748774cdf8eeb99ull, 0x34b0bcb5e19b48a8ull,
    0x391c0cb3c5c95a63ull, 0x4ed8aa4ae3418acbull, 0x5b9cca4f7763e373ull, 0x682e6ff3d6b2b8a3ull,
    0x748f82ee5defb2fcull, 0x78a5636f43172f60ull, 0x84c87814a1f0ab72ull, 0x8cc702081a6439ecull,
    0x90befffa23631e28ull, 0xa4506cebde82bde9ull, 0xbef9a3f7b2c67915ull, 0xc67178f2e372532bull,
    0xca273eceea26619cull, 0xd186b8c721c0c207ull, 0xeada7dd6cde0eb1eull, 0xf57d4f7fee6ed178ull,
    0x06f067aa72176fbaull, 0x0a637dc5a2c898a6ull, 0x113f9804bef90daeull, 0x1b710b35131c471bull,
    0x28db77f523047d84ull, 0x32caab7b40c72493ull, 0x3c9ebe0a15c9bebcull, 0x431d67c49c100d4cull,
    0x4cc5d4becb3e42b6ull, 0x597f299cfc657e2aull, 0x5fcb6fab3ad6faecull, 0x6c44198c4a475817ull};

// Callers pass counts from 1 to 61.
static uint64_t Rotr(uint64_t x, int n) { return (x >> n) | (x << (64 - n)); }

// Round constants come from kK whatever the variant; only the start values and the two switches
// vary. The context is returned so that setup and hashing fit in one expression.
Sha512LikeContext& Sha512LikeInit(Sha512LikeContext& ctx, const CipherVariant& variant) {
  std::memcpy(ctx.startValues, variant.startValues, sizeof ctx.startValues);
  std::memcpy(ctx.roundConstants, kK, sizeof kK);
  ctx.extraRoundTerm = variant.extraRoundTerm;
  ctx.finalXor = variant.finalXor;
  return ctx;
}

// Hashes blockCount blocks of 16 words each into state, which the caller seeds with
// ctx.startValues.
void Sha512LikeCompress(const Sha512LikeContext& ctx, const uint64_t* blocks, size_t blockCount,
                        uint64_t state[8]) {
  for (size_t b = 0; b < blockCount; ++b) {
    uint64_t w[80];
    std::memcpy(w, blocks + 16 * b, 16 * 8);
    for (int t = 16; t < 80; ++t) {
      uint64_t s0 = Rotr(w[t - 15], 1) ^ Rotr(w[t - 15], 8) ^ (w[t - 15] >> 7);
      uint64_t s1 = Rotr(w[t - 2], 19) ^ Rotr(w[t - 2], 61) ^ (w[t - 2] >> 6);
      w[t] = w[t - 16] + s0 + w[t - 7] + s1;
    }
    uint64_t a = state[0], bb = state[1], c = state[2], d = state[3];
    uint64_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int t = 0; t < 80; ++t) {
      uint64_t S1 = Rotr(e, 14) ^ Rotr(e, 18) ^ Rotr(e, 41);
      uint64_t ch = (e & f) ^ (~e & g);
      // When the switch is set, every round's choice value gets this extra term; with it off this
      // is the plain choice function.
      if (ctx.extraRoundTerm) ch ^= Rotr(e, 23) ^ (e >> 9);
      uint64_t t1 = h + S1 + ch + ctx.roundConstants[t] + w[t];
      uint64_t S0 = Rotr(a, 28) ^ Rotr(a, 34) ^ Rotr(a, 39);
      uint64_t maj = (a & bb) ^ (a & c) ^ (bb & c);
      uint64_t t2 = S0 + maj;
      h = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = bb;
      bb = a;
      a = t1 + t2;
    }
    uint64_t v[8] = {a, bb, c, d, e, f, g, h};
    // With finalXor 0 this is the ordinary feed-forward add; a nonzero value flips the same bits
    // of every working variable before it is added.
    for (int i = 0; i < 8; ++i) state[i] += v[i] ^ ctx.finalXor;
  }
}

std::string Sha512LikeDigest(const Sha512LikeContext& ctx, const std::string& text) {
  // The salt goes after the text and is counted in the length field.
  std::string message = text + HashSalt;
  uint64_t bitLength = static_cast<uint64_t>(message.size()) * 8u;
  std::vector<uint8_t> padded(message.begin(), message.end());
  padded.push_back(0x80);
  while (padded.size() % 128 != 112) padded.push_back(0);
  for (int i = 0; i < 8; ++i) padded.push_back(0);  // high 64 bits of the 128-bit length
  for (int i = 7; i >= 0; --i) padded.push_back(static_cast<uint8_t>(bitLength >> (8 * i)));
  std::vector<uint64_t> words(padded.size() / 8);
  for (size_t i = 0; i < words.size(); ++i) {
    uint64_t v = 0;
    // Each word is read most significant byte first, as the length bytes were written.
    for (int k = 0; k < 8; ++k) v = (v << 8) | padded[8 * i + k];
    words[i] = v;
  }
  uint64_t state[8];
  std::memcpy(state, ctx.startValues, sizeof state);
  Sha512LikeCompress(ctx, words.data(), words.size() / 16, state);
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(128);
  for (uint64_t s : state)
    for (int i = 15; i >= 0; --i) out += kHex[(s >> (4 * i)) & 0xF];
  return out;
}
