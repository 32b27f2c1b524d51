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


// Reads top, left, bottom, right, unlike the screen command, which starts with left. "bounds s 0 0
// 120 160" is thus 120 high and 160 wide. The caller's row must guarantee four words from first
// on; a failure midway leaves the earlier fields written.
bool Rect(Interpreter& in, const Args& args, size_t first, HostRect* out) {
  return in.Integer(args[first], &out->top) && in.Integer(args[first + 1], &out->left) &&
         in.Integer(args[first + 2], &out->bottom) && in.Integer(args[first + 3], &out->right);
}

bool NewAsset(Interpreter& in, const Args& args) {
  if (args[1].kind != Token::Word) return in.Usage(args);
  return in.Take(in.GetSession().NewAsset(args[1].text, args[2].text));
}

bool NewSprite(Interpreter& in, const Args& args) {
  if (args[1].kind != Token::Word) return in.Usage(args);
  return in.Take(in.GetSession().NewSprite(args[1].text, args[2].text));
}

// The name is checked before the value is converted, so a number in the property's place gives the
// usage message whatever follows it. The object goes on as text, whatever its token kind.
bool SetProperty(Interpreter& in, const Args& args) {
  std::string name;
  if (!NameOf(args[2], &name)) return in.Usage(args);
  HostValue value;
  return in.ToValue(args[3], &value) && in.Take(in.GetSession().SetProperty(args[1].text, name, value));
}

bool GetProperty(Interpreter& in, const Args& args) {
  std::string name;
  if (!NameOf(args[2], &name)) return in.Usage(args);
  return in.Take(in.GetSession().GetProperty(args[1].text, name));
}

bool SetBounds(Interpreter& in, const Args& args) {
  HostRect rect;
  return Rect(in, args, 2, &rect) && in.Take(in.GetSession().SetBounds(args[1].text, rect));
}

bool Draw(Interpreter& in, const Args& args) {
  HostRect rect;
  // Stays in force unless a sixth word follows the command, which makes args.size() 7.
  int32_t kind = kDrawKindFirst;  // a kind a video sprite draws in
  if (!Rect(in, args, 2, &rect) || (args.size() == 7 && !in.Integer(args[6], &kind))) return false;
  return in.Take(in.GetSession().Draw(args[1].text, rect, kind));
}

bool SendEvent(Interpreter& in, const Args& args) {
  int32_t code;
  return in.Integer(args[2], &code) && in.Take(in.GetSession().SendEvent(args[1].text, code));
}

bool Idle(Interpreter& in, const Args& args) {
  // The rate is optional: "idle 1000" asks for 1000 milliseconds at 30 events a second.
  int32_t milliseconds, perSecond = 30;
  if (!in.Integer(args[1], &milliseconds) || (args.size() == 3 && !in.Integer(args[2], &perSecond)))
    return false;
  return in.Take(in.GetSession().Idle(milliseconds, perSecond));
}

bool CallEntry(Interpreter& in, const Args& args) {
  int32_t slot;
  if (!in.Integer(args[2], &slot)) return false;
  // Sized once for all the words, because arguments keeps pointers into it; growing it with
  // push_back could move the elements and leave those pointers dangling. Sharing the index with
  // args leaves the first three elements unused.
  std::vector<int32_t> numbers(args.size());
  std::vector<const int32_t*> arguments;
  for (size_t i = 3; i < args.size(); ++i) {
    // A bare out becomes a null pointer in its place: "entry a 5 7 out 9" passes slot 5 with
    // pointers to 7, null and 9. A quoted "out" is tried as an integer and fails the line.
    if (args[i].kind == Token::Word && Lowered(args[i].text) == "out") {
      arguments.push_back(nullptr);
    } else {
      if (!in.Integer(args[i], &numbers[i])) return false;
      arguments.push_back(&numbers[i]);
    }
  }
  return in.Take(in.GetSession().CallEntry(args[1].text, slot, arguments));
}

bool DescribeMember(Interpreter& in, const Args& args) {
  int32_t member;
  return in.Integer(args[1], &member) && in.Take(in.GetSession().DescribeMember(member));
}

bool SaveBitmap(Interpreter& in, const Args& args) {
  int32_t member;
  if (!in.Integer(args[1], &member)) return false;
  // A bare path keeps its backslashes as typed, while in a quoted one each must be doubled, since
  // \n would turn into a line break.
  if (args[2].kind != Token::Text && args[2].kind != Token::Word) return in.Usage(args);
  return in.Take(in.GetSession().SaveBitmap(member, args[2].text));
}

// Leaves the last value and status alone, which is why its row is the one here marked false.
bool FailMedia(Interpreter& in, const Args& args) {
  int32_t count;
  if (!in.Integer(args[1], &count)) return false;
  in.GetHost().Casts().RefuseMedia(count);
  return true;
}

// Optional words show as a gap between least and most: draw takes 5 or 6, and entry at most 6,
// which leaves room for four arguments after the object and the slot.
const Command kRows[] = {
    {"asset", "asset <object> <asset type>", 2, 2, NewAsset, true},
    {"sprite", "sprite <object> <asset>", 2, 2, NewSprite, true},
    {"set", "set <object> <property> <value>", 3, 3, SetProperty, true},
    {"get", "get <object> <property>", 2, 2, GetProperty, true},
    {"bounds", "bounds <sprite> <top> <left> <bottom> <right>", 5, 5, SetBounds, true},
    {"draw", "draw <sprite> <top> <left> <bottom> <right> [<kind>]", 5, 6, Draw, true},
    {"event", "event <sprite> <code>", 2, 2, SendEvent, true},
    {"idle", "idle <milliseconds> [<events a second>]", 1, 2, Idle, true},
    {"entry", "entry <object> <n> [<integer> | out ...]", 2, 6, CallEntry, true},
    {"member", "member <n>", 1, 1, DescribeMember, true},
    {"savebitmap", "savebitmap <member> <path>", 2, 2, SaveBitmap, true},
    {"failmedia", "failmedia <count>", 1, 1, FailMedia, false},
};

}  // namespace

const CommandTable kVideoCommands = {kRows, sizeof kRows / sizeof kRows[0]};

}  // namespace kxhost
