// The commands of video assets and sprites.
#include "interpreter.h"

namespace kxhost {

namespace {

// A property or function name as written: a word, a #symbol or a "text" (which may hold
// blanks); false for a number.
bool NameOf(const Token& token, std::string* out) {
  if (token.kind != Token::Word && token.kind != Token::Symbol && token.kind != Token::Text)
    return false;
  *out = token.text;
  return true;
}

}  // namespace

// The order is top, left, bottom, right: `10 20 110 220` gives a box from left 20 to right 220.
// Integer itself reports a token that is no integer; the caller must see to it that four tokens
// are there.
bool Interpreter::Rect(const Args& args, size_t first, HostRect* out) {
  return Integer(args[first], &out->top) && Integer(args[first + 1], &out->left) &&
         Integer(args[first + 2], &out->bottom) && Integer(args[first + 3], &out->right);
}

// The name must be a bare word. Take fails the line if the call could not be made and otherwise
// keeps its status and value for `expect`.
bool Interpreter::NewAsset(const Args& args) {
  if (args[1].kind != Token::Word) return Usage(args);
  return Take(session_.NewAsset(args[1].text, args[2].text));
}

bool Interpreter::NewSprite(const Args& args) {
  if (args[1].kind != Token::Word) return Usage(args);
  return Take(session_.NewSprite(args[1].text, args[2].text));
}

bool Interpreter::SetProperty(const Args& args) {
  std::string name;
  if (!NameOf(args[2], &name)) return Usage(args);
  HostValue value;
  return ToValue(args[3], &value) && Take(session_.SetProperty(args[1].text, name, value));
}

bool Interpreter::GetProperty(const Args& args) {
  std::string name;
  if (!NameOf(args[2], &name)) return Usage(args);
  return Take(session_.GetProperty(args[1].text, name));
}

bool Interpreter::SetBounds(const Args& args) {
  HostRect rect;
  return Rect(args, 2, &rect) && Take(session_.SetBounds(args[1].text, rect));
}

bool Interpreter::Draw(const Args& args) {
  HostRect rect;
  int32_t kind = 1;
  // Seven tokens are the command, the name, four edges and a kind; without the seventh the kind
  // stays 1.
  if (!Rect(args, 2, &rect) || (args.size() == 7 && !Integer(args[6], &kind))) return false;
  return Take(session_.Draw(args[1].text, rect, kind));
}

bool Interpreter::SendEvent(const Args& args) {
  int32_t code;
  return Integer(args[2], &code) && Take(session_.SendEvent(args[1].text, code));
}

bool Interpreter::Idle(const Args& args) {
  int32_t milliseconds, perSecond = 30;
  if (!Integer(args[1], &milliseconds) || (args.size() == 3 && !Integer(args[2], &perSecond)))
    return false;
  return Take(session_.Idle(milliseconds, perSecond));
}

bool Interpreter::CallEntry(const Args& args) {
  int32_t slot;
  if (!Integer(args[2], &slot)) return false;
  // The arguments point into this vector, so it gets its full size now and must not grow later. It
  // is indexed like args: when the tokens from index 3 on are `7 out 9`, entries 3 and 5 are
  // filled, and the call gets pointers to 7 and 9 with a null between them.
  std::vector<int32_t> numbers(args.size());
  std::vector<const int32_t*> arguments;
  for (size_t i = 3; i < args.size(); ++i) {
    if (args[i].kind == Token::Word && Lowered(args[i].text) == "out") {
      arguments.push_back(nullptr);
    } else {
      if (!Integer(args[i], &numbers[i])) return false;
      arguments.push_back(&numbers[i]);
    }
  }
  return Take(session_.CallEntry(args[1].text, slot, arguments));
}

bool Interpreter::DescribeMember(const Args& args) {
  int32_t member;
  return Integer(args[1], &member) && Take(session_.DescribeMember(member));
}

bool Interpreter::SaveBitmap(const Args& args) {
  int32_t member;
  if (!Integer(args[1], &member)) return false;
  if (args[2].kind != Token::Text && args[2].kind != Token::Word) return Usage(args);
  return Take(session_.SaveBitmap(member, args[2].text));
}

bool Interpreter::FailMedia(const Args& args) {
  int32_t count;
  if (!Integer(args[1], &count)) return false;
  // This replaces what is left of an earlier count: 3 and then 1 refuses one request, and 0 ends
  // the refusals. There is no outcome to take, so the last value stays as it was.
  host_.Casts().RefuseMedia(count);
  return true;
}

}  // namespace kxhost
