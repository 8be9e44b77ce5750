// A small JSON reader for the tests: objects, arrays, strings (with their
// escapes), numbers, true, false and null. Malformed text throws.
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace json {

// Parses a JSON text into a tree of values by recursive descent. A cursor, at_, moves through the
// text and is shared by all the reading methods; value() picks the kind from the next character or
// word and calls itself for array items and object members. document() then demands that nothing
// but white space follows. In the result, type tells which of the other fields holds the content.
struct Value {
  enum Type { Null, Bool, Number, String, Array, Object } type = Null;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<Value> items;
  std::map<std::string, Value> members;
};

class Reader {
 public:
  explicit Reader(const std::string& text) : s_(text) {}

  Value document() {
    Value v = value();
    space();
    if (at_ != s_.size()) fail("text after the value");
    return v;
  }

 private:
  [[noreturn]] void fail(const char* what) const {
    throw std::runtime_error(std::string("JSON: ") + what + " at " + std::to_string(at_));
  }
  void space() {
    while (at_ < s_.size() && std::string(" \t\r\n").find(s_[at_]) != std::string::npos) ++at_;
  }
  char next() {
    if (at_ >= s_.size()) fail("unexpected end");
    return s_[at_++];
  }
  void expect(char c) {
    space();
    if (next() != c) fail("unexpected character");
  }
  bool take(char c) {
    space();
    if (at_ < s_.size() && s_[at_] == c) return ++at_, true;
    return false;
  }
  // Leaves the cursor alone on a mismatch, so value() can try one word after another.
  bool word(const char* w) {
    const std::string text(w);
    if (s_.compare(at_, text.size(), text) != 0) return false;
    at_ += text.size();
    return true;
  }

  std::string string() {
    expect('"');
    std::string out;
    // An unterminated string ends in next(), which throws at the end of the text.
    for (char c; (c = next()) != '"';) {
      if (static_cast<unsigned char>(c) < 0x20) fail("control character in a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      const char e = next();
      // The two strings pair up by index: 'n' is at index 5 of the first, and index 5 of the
      // second is the line feed.
      const std::string simple = "\"\\/bfnrt";
      const std::string meant = "\"\\/\b\f\n\r\t";
      if (simple.find(e) != std::string::npos) {
        out += meant[simple.find(e)];
      } else if (e == 'u') {
        const unsigned code = std::stoul(s_.substr(at_, 4), nullptr, 16);
        at_ += 4;
        if (code >= 0x80) fail("only ASCII escapes are read");
        out += static_cast<char>(code);
      } else {
        fail("bad escape");
      }
    }
    return out;
  }

  Value value() {
    space();
    Value v;
    if (at_ < s_.size() && s_[at_] == '"') {
      v.type = Value::String;
      v.text = string();
    } else if (take('[')) {
      v.type = Value::Array;
      if (!take(']')) {
        do v.items.push_back(value());
        while (take(','));
        expect(']');
      }
    } else if (take('{')) {
      v.type = Value::Object;
      if (!take('}')) {
        do {
          const std::string key = (space(), string());
          expect(':');
          // A repeated key overwrites the earlier member.
          v.members[key] = value();
        } while (take(','));
        expect('}');
      }
    } else if (word("true") || word("false")) {
      v.type = Value::Bool;
      // The cursor stands just past the word, so its last two letters decide: "ue" is true, "se"
      // is false.
      v.boolean = s_[at_ - 1] == 'e' && s_[at_ - 2] == 'u';
    } else if (word("null")) {
    } else {
      size_t used = 0;
      v.type = Value::Number;
      // Anything not recognised above lands here, and stod throws by itself when no number can be
      // read.
      v.number = std::stod(s_.substr(at_), &used);
      at_ += used;
    }
    return v;
  }

  // Only a reference: the text must outlive the Reader.
  const std::string& s_;
  size_t at_ = 0;
};

inline Value parse(const std::string& text) { return Reader(text).document(); }

}  // namespace json
