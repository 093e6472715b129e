// URL-encoded variables (application/x-www-form-urlencoded), both ways.
//
// Decoding is lenient where a server may be sloppy and strict where guessing
// would be wrong: "+" is a space and "%XX" a byte; empty pairs ("a=1&&b=2")
// are skipped; trailing CR/LF of the body are stripped; the first of
// duplicate keys wins; an invalid "%" sequence stays as text. A non-empty
// pair without "=" makes the whole body undecodable.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zx {

using URLVariables = std::map<std::string, std::string>;

// The decoded variables, or nothing when the body is not URL-encoded
// variables.
std::optional<URLVariables> decodeVariables(const std::string& body);

// One key or value: "+" and "%XX" decoded, invalid "%" sequences kept.
std::string urlDecode(const std::string& s);
// One key or value for a form body: letters, digits and "-._*" as they are,
// a space as "+", every other byte as "%XX".
std::string urlEncode(const std::string& s);
// A form body: the pairs encoded and joined with "&", in the given order.
std::string encodeVariables(const std::vector<std::pair<std::string, std::string>>& pairs);

}  // namespace zx
