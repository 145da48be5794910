// Damaged MIDI files through the MIDI player: each loads, plays and renders a second of
// sound without hanging or reading past its bytes, and the player still plays a sound
// file afterwards.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sound_input/ggs4.h"
#include "sound_input/smf_check.h"
#include "support/midi_fixtures.h"
#include "support/sound_samples.h"

using namespace soundtest;

namespace {

using Bytes = std::vector<uint8_t>;

// Writes n as four big-endian bytes, the order MIDI chunk lengths use: 6 gives {0, 0, 0, 6}.
Bytes Be32(uint32_t n) { return {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)}; }

// "MThd" with its six bytes: format, track count, division.
Bytes Header(int tracks, int division, int format = 0) {
  // The header's own length is fixed at 6. Track count and division are split into high and low
  // bytes: division 480 (0x01E0) gives 0x01, 0xE0. Format keeps only its low byte.
  Bytes b = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, uint8_t(format), uint8_t(tracks >> 8), uint8_t(tracks),
             uint8_t(division >> 8), uint8_t(division)};
  return b;
}

// "MTrk" with the events; `length` overrides the stored length (-1: the true one).
Bytes Track(const Bytes& events, int64_t length = -1) {
  Bytes b = {'M', 'T', 'r', 'k'};
  // A negative length stores the true size. Passing 0xFFFFFFFF as int64_t keeps it positive, so
  // the full 32-bit value reaches the file.
  const Bytes n = Be32(uint32_t(length < 0 ? events.size() : uint64_t(length)));
  b.insert(b.end(), n.begin(), n.end());
  b.insert(b.end(), events.begin(), events.end());
  return b;
}

// Takes the left side by value, so constants such as kNote stay unchanged while Header(...) +
// Track(...) + ... joins left to right.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A program, a note held for a quarter at 480 ticks a quarter, the end of the track.
const Bytes kNote = {0x00, 0xC0, 73, 0x00, 0x90, 69, 100, 0x83, 0x60, 0x80, 69, 0, 0x00, 0xFF, 0x2F, 0x00};
// Only the end-of-track meta event at delta 0, appended after hand-written events to close their
// tracks.
const Bytes kEnd = {0x00, 0xFF, 0x2F, 0x00};

using Ggs4Damaged = Ggs4LoopbackTest;

TEST_F(Ggs4Damaged, DamagedFilesPlayWithoutHangingAndTheNextFileStillSounds) {
  struct Case {
    const char* name;
    Bytes bytes;
    bool playable;
  };
  // The first six bytes of kNote end inside the note-on, before its velocity. The track below
  // still claims kNote's full 16 bytes, so ten bytes are missing.
  const Bytes truncated(kNote.begin(), kNote.begin() + 6);
  const Case cases[] = {
      {"truncated track", Header(1, 480) + Track(truncated, int64_t(kNote.size())), false},
      {"track length past the end", Header(1, 480) + Track(kNote, 0x7FFFFFFF), false},
      {"track length 4 GiB", Header(1, 480) + Track(kNote, 0xFFFFFFFF), false},
      {"huge delta time", Header(1, 480) + Track(Bytes{0x00, 0x90, 60, 100, 0xFF, 0xFF, 0xFF, 0x7F, 0x80, 60, 0} + kEnd), true},
      {"delta time without its end", Header(1, 480) + Track({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), false},
      {"running status without a status", Header(1, 480) + Track(Bytes{0x00, 60, 100, 0x10, 60, 0} + kEnd), false},
      {"only the end of the track", Header(1, 480) + Track(kEnd), false},
      {"an empty track", Header(1, 480) + Track({}), false},
      {"no tracks", Header(0, 480), false},
      {"more tracks counted than there are", Header(40, 480, 1) + Track(kNote), false},
      {"meta event past the end", Header(1, 480) + Track({0x00, 0xFF, 0x01, 0x7F, 'a'}), false},
      {"sysex past the end", Header(1, 480) + Track({0x00, 0xF0, 0x81, 0x00, 0x7E}), false},
      {"a key above 127", Header(1, 480) + Track(Bytes{0x00, 0x86, 0xC0, 0x49, 0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0} + kEnd), false},
      {"a meta type above 127", Header(1, 480) + Track(Bytes{0x00, 0xFF, 0x83, 0x00, 0x60, 0x90, 60, 100} + kEnd), false},
      {"an escape", Header(1, 480) + Track(Bytes{0x00, 0xF7, 0x01, 0x01, 0x60, 0x90, 60, 100} + kEnd), false},
      {"only a text event after the start", Header(1, 480) + Track(Bytes{0x00, 0x90, 69, 100, 0x83, 0x60, 0xFF, 0x2B, 0x00}), false},
      {"tempo zero", Header(1, 480) + Track(Bytes{0x00, 0xFF, 0x51, 0x03, 0, 0, 0} + kNote), false},
      {"division zero", Header(1, 0) + Track(kNote), false},
      {"SMPTE division", Header(1, 0xE728) + Track(kNote), false},
      {"header length past the end", Bytes{'M', 'T', 'h', 'd', 0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1, 1, 0xE0}, false},
      {"not a MIDI file", Bytes(64, 0xAA), false},
      {"a chunk of another kind before the track", Header(1, 480) + Bytes{'X', 'Y', 'Z', 'W', 0, 0, 0, 2, 1, 2} + Track(kNote), false},
      {"running status over notes", Header(1, 480) + Track(Bytes{0x00, 0x90, 60, 100, 0x60, 60, 0} + kEnd), true},
      {"track without its end", Header(1, 480) + Track({0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0}), true},
      {"fastest tempo", Header(1, 480) + Track(Bytes{0x00, 0xFF, 0x51, 0x03, 0, 0, 1} + kNote), true},
      {"three tracks", Header(3, 480, 1) + Track(kNote) + Track(kNote) + Track(kNote), true},
      {"a chunk of another kind only", Header(1, 480) + Bytes{'X', 'Y', 'Z', 'W', 0, 0, 0, 2, 1, 2}, false},
  };
  // A valid one-track file. It fills each id before a refused load and proves at the end that the
  // player still sounds.
  const Bytes good = Header(1, 480) + Track(kNote);
  Ggs4& g = Ggs4::Instance();
  // Ids start at 101 and each case gets its own, so no case sees another's song.
  int id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++id;
    // The checker's verdict must match the table before the player is touched. ASSERT stops the
    // loop at the first mismatch.
    ASSERT_EQ(IsPlayableSmf(c.bytes.data(), c.bytes.size()), c.playable);
    if (!c.playable) {
      // Refused whole, and the song that was under the id is gone: nothing the
      // synthesiser would load again and again.
      ASSERT_EQ(g.AddListFromMemory(good.data(), good.size(), id), 0);
      EXPECT_EQ(g.AddListFromMemory(c.bytes.data(), c.bytes.size(), id), 1);
      EXPECT_EQ(g.Play(id, 0, 0), 15);
      continue;
    }
    // Playable files must load, report their information, play one second and then play again from
    // a start past their end without hanging.
    ASSERT_EQ(g.AddListFromMemory(c.bytes.data(), c.bytes.size(), id), 0);
    int32_t info[9] = {};
    EXPECT_EQ(g.GetSmfInformation(info, id), 0);
    EXPECT_GE(info[1], 0);
    g.Play(id, 0, 0);
    Render(kRate);
    EXPECT_GE(g.PositionMs(), 0);
    // 1500 ms is past the end of every playable case. The 3 is the key shift, as in the other
    // player tests.
    g.Play(id, 1500, 3);  // a start past the song's end
    Render(kRate / 4);
    g.Stop();
    // Removes each case's song so the list holds nothing from earlier cases.
    g.DeleteListItem(id);
  }
  // After every damaged file, id 1's good song must still play and reach a peak above 0.01 on the
  // left channel within a quarter second.
  ASSERT_EQ(g.AddListFromMemory(good.data(), good.size(), 1), 0);
  ASSERT_EQ(g.Play(1, 0, 0), 0);
  EXPECT_GT(Peak(Channel(Render(kRate / 4), 0)), 0.01);
  g.Stop();
}

}  // namespace
