// The one way an encoder's command is put together: the text shown to the
// user and the argument vector that is started, side by side.
#pragma once

#include <string>
#include <utility>
#include <vector>

// One encoder run: the text shown to the user and the argument vector that
// is started, element for element. lame reads its input on standard input
// ("-" in place of its name): a file named to it is taken for what its
// content looks like, despite "-r", so that a sound beginning like an MPEG
// frame or a file header comes out wrong.
struct EncoderCommand {
  std::string text;
  std::vector<std::string> args;  // empty for an unknown kind
  std::string input;              // the file for standard input; empty: the input is named in args
};

// Every argument is shown followed by one blank, except those added with
// last(): they are shown separated by one blank, with none after the last.
class CommandBuilder {
 public:
  CommandBuilder& arg(const std::string& a) {
    separate();
    command_.text += a;
    command_.text += ' ';
    command_.args.push_back(a);
    return *this;
  }
  CommandBuilder& last(const std::string& a) {
    separate();
    command_.text += a;
    command_.args.push_back(a);
    open_ = true;
    return *this;
  }
  // One more blank in the text only.
  CommandBuilder& blank() {
    command_.text += ' ';
    return *this;
  }
  // The program reads `path` on its standard input.
  CommandBuilder& standardInput(const std::string& path) {
    command_.input = path;
    return *this;
  }
  EncoderCommand take() { return std::move(command_); }

 private:
  void separate() {
    if (open_) command_.text += ' ';
    open_ = false;
  }

  EncoderCommand command_;
  bool open_ = false;  // the text ends in an argument added with last()
};
