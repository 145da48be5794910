// What a read of a string variable or a system string answers: the stored text itself, by
// reference, or a text made for this read (an error mark, a database cell, a text the
// system computes). A long text (the downloaded one, a big string variable) is then
// compared, measured or searched where it lies, and copied only by a caller that keeps it.
//
// A referenced text lives in its slot: a write to that slot changes what the read shows,
// and a write that grows a string table moves the texts in it. Reads never grow a table,
// so a caller may hold several reads at once; one that writes before it is done with a
// read takes a copy first (Take).
#pragma once

#include <string>
#include <string_view>
#include <utility>

class StringRead {
 public:
  StringRead() = default;
  // The text in its slot, by reference.
  StringRead(const std::string& stored) : stored_(&stored) {}
  // A text made for the read.
  StringRead(std::string&& made) : made_(std::move(made)) {}
  StringRead(const char* made) : made_(made) {}

  const std::string& Text() const& { return stored_ != nullptr ? *stored_ : made_; }
  // A read about to go out of scope hands out no reference: Take its text instead.
  const std::string& Text() const&& = delete;

  // The text as a value of its own: the made text moved out, the stored one copied.
  std::string Take() && { return stored_ != nullptr ? *stored_ : std::move(made_); }
  std::string Take() const& { return Text(); }

  // A caller that keeps the text as a string of its own gets the same value as Take.
  operator std::string() && { return std::move(*this).Take(); }
  operator std::string() const& { return Text(); }

  // Whether the text is a slot's own (a reference), not one made for the read.
  bool IsStored() const { return stored_ != nullptr; }

  size_t size() const { return Text().size(); }
  bool empty() const { return Text().empty(); }
  const char* c_str() const { return Text().c_str(); }

  friend bool operator==(const StringRead& read, std::string_view text) { return read.Text() == text; }

 private:
  const std::string* stored_ = nullptr;
  std::string made_;
};
