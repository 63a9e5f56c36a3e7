#pragma once
// The recorded words of the lesson: for every item of the bank its singular, its plural and its completed
// sentence, each one clip. A clip is named by its item and kind; the front ends find it by its index in the
// bundle of clips, which holds them in this order, three for each item.
namespace manyfold {

enum class ClipKind { Singular = 0, Plural = 1, Sentence = 2 };

inline constexpr int kClipsPerItem = 3;

struct ClipId {
  int item = 0;  // the item's slot, 1 to 80
  ClipKind kind = ClipKind::Singular;
  friend bool operator==(const ClipId&, const ClipId&) = default;
};

// The clip's place in the bundle, counted from 0.
constexpr int clipIndex(ClipId clip) { return (clip.item - 1) * kClipsPerItem + static_cast<int>(clip.kind); }

}  // namespace manyfold
