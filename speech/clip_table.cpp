// Prints the bank's recorded words as the lesson speaks them, one clip a line in the bundle's order:
// the clip's file name, its item, its kind, the item's sound class, and the text, tab-separated. The clips'
// generator reads this table, so the bank is written once, in the program.
#include <cstdio>
#include <string>

#include "bank/item_bank.h"
#include "drill/sentence_question.h"
#include "screen/spoken_clip.h"

namespace {

struct KindOfClip {
  manyfold::ClipKind kind;
  const char* name;
};
constexpr KindOfClip kKinds[] = {
    {manyfold::ClipKind::Singular, "singular"},
    {manyfold::ClipKind::Plural, "plural"},
    {manyfold::ClipKind::Sentence, "sentence"},
};

// The words of a clip: the item's singular, its plural, or its sentence completed as a right answer shows it.
std::string clipText(const manyfold::NounItem& item, manyfold::ClipKind kind) {
  switch (kind) {
    case manyfold::ClipKind::Singular: return item.singular;
    case manyfold::ClipKind::Plural: return item.plural;
    case manyfold::ClipKind::Sentence: return manyfold::completeSentence(item.sentence, item.answer);
  }
  return {};
}

}  // namespace

int main() {
  manyfold::ItemBank bank;
  manyfold::loadItemBank(bank);
  for (int slot = 1; bank.slot(slot).singular != manyfold::kEndMarker; ++slot) {
    const manyfold::NounItem& item = bank.slot(slot);
    const std::string_view sound = manyfold::kSoundClassWords.at(static_cast<std::size_t>(item.soundCode - 1));
    for (const KindOfClip& kind : kKinds) {
      std::printf("%02d-%s.opus\t%d\t%s\t%.*s\t%s\n", slot, kind.name, slot, kind.name, static_cast<int>(sound.size()),
                  sound.data(), clipText(item, kind.kind).c_str());
    }
  }
  return 0;
}
