#pragma once
// The teacher's key: 128 random bits from the operating system, written as 32 hexadecimal digits, made
// fresh at every start and kept only in memory. A request's key is compared in constant time, so that
// the time of a refusal tells nothing about how much of a guess was right.
#include <optional>
#include <string>
#include <string_view>

namespace manyfold {

inline constexpr std::size_t kAccessKeyBytes = 16;

// A fresh key, or nothing when the operating system gives no random bytes.
std::optional<std::string> makeAccessKey();

// Whether `offered` is `key`, in a time that depends only on the lengths.
bool keysMatch(std::string_view key, std::string_view offered);

}  // namespace manyfold
