/*
 * Turns the text of a message table into an Xtra name and a list of methods. Lines are read in
 * order, stripped of comments and outer blanks, and skipped if nothing remains. The first line
 * left must name the Xtra, and every later one becomes a method, whose remaining text goes to
 * CountArguments.
 */
#include "message_table.h"

#include <sstream>

#include "value_store.h"

namespace kxhost {

namespace {

std::string Trimmed(const std::string& text) {
  // The carriage return is included so that lines ending in CR LF read the same as those ending in
  // LF.
  const char* blanks = " \t\r\v\f";
  size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// "object me, string name, integer n" or "string, integer": the groups between commas,
// or, without commas, one argument a word ("string").
void CountArguments(const std::string& declaration, MessageMethod* method) {
  std::vector<std::string> groups;
  if (declaration.find(',') != std::string::npos) {
    std::istringstream in(declaration);
    for (std::string group; std::getline(in, group, ',');) groups.push_back(Trimmed(group));
  } else {
    std::vector<std::string> words = Words(declaration);
    // "object me string integer" becomes the groups "object me", "string" and "integer". Joining
    // the first two words keeps "me" from being counted, which leaves two arguments.
    if (words.size() >= 2 && Lowered(words[0]) == "object") {
      groups.push_back(words[0] + " " + words[1]);
      words.erase(words.begin(), words.begin() + 2);
    }
    groups.insert(groups.end(), words.begin(), words.end());
  }
  for (const std::string& group : groups) {
    std::vector<std::string> words = Words(group);
    // An empty group, as between two commas, counts as no argument.
    if (words.empty()) continue;
    if (Lowered(words[0]) == "object") continue;  // the object itself
    // "integer, *" gives an argumentCount of 1 with variadic set; the star itself is not counted.
    if (words[0] == "*") {
      method->variadic = true;
      continue;
    }
    ++method->argumentCount;
  }
}

}  // namespace

// With duplicate names the earliest method wins. The pointer refers into `methods` and lasts only
// while that vector is unchanged.
const MessageMethod* MessageTable::Find(const std::string& name) const {
  std::string wanted = Lowered(name);
  for (const MessageMethod& method : methods)
    if (Lowered(method.name) == wanted) return &method;
  return nullptr;
}

bool ParseMessageTable(const std::string& text, MessageTable* table, std::string* error) {
  *table = MessageTable();
  std::istringstream in(text);
  bool named = false;
  for (std::string line; std::getline(in, line);) {
    size_t comment = line.find("--");
    std::string body = Trimmed(comment == std::string::npos ? line : line.substr(0, comment));
    if (body.empty()) continue;
    if (!named) {
      std::vector<std::string> words = Words(body);
      if (words.size() != 2 || Lowered(words[0]) != "xtra") {
        *error = "the message table does not begin with \"xtra <name>\"";
        return false;
      }
      table->xtraName = words[1];
      named = true;
      continue;
    }
    MessageMethod method;
    // Taken before the method is appended, so the first gets 0; blank and comment lines use up no
    // number.
    method.selector = static_cast<int>(table->methods.size());
    // Either mark is removed from the name, but only "*" makes the method global.
    if (body[0] == '*' || body[0] == '+') {
      method.global = body[0] == '*';
      body = Trimmed(body.substr(1));
    }
    // For "add object me, integer n" the name is "add", and the rest yields one counted argument.
    size_t end = body.find_first_of(" \t,");
    method.name = body.substr(0, end);
    if (end != std::string::npos) CountArguments(body.substr(end), &method);
    table->methods.push_back(method);
  }
  if (!named) {
    *error = "the message table is empty";
    return false;
  }
  return true;
}

}  // namespace kxhost
