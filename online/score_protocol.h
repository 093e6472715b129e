// The client side of the score server: where it is, the five requests it
// answers, and how the rows of its replies are read and shown.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "platform/http.h"

namespace online {

// Rows read from one reply at most, whatever its `cant` says.
inline constexpr size_t kListRowCap = 50;
// Server text shown in a row is cut to this many characters.
inline constexpr size_t kServerTextCap = 32;

// The score server's base address from a setting's value: "https://host" or
// "https://host:port" (a trailing "/" dropped); plain "http://" only for
// this machine (a test server). Empty when the value is empty or refused;
// `why` then tells why it was refused.
std::string checkServerBase(const std::string& value, std::string* why = nullptr);
// The base from the runtime's setting "scoreServer", or "" (a refused value
// is traced once). Without a base, requests go to a bare path, which the
// network layer refuses: they take their I/O-error path on the next frame.
std::string serverBase();

// What a panel says where a list would be: a request that failed (or a game
// without a score server), and a list that came back empty.
inline constexpr const char* kNoConnection = "No connection. Try again later.";
inline constexpr const char* kNoScores = "No scores yet";

enum class ListPeriod { AllTime, Today, Yesterday };

// A fresh cache-busting value: a draw from the runtime's random source times
// 100, not rounded.
double cacheBustingValue();

zx::URLRequest scoreSubmitRequest(double score, const std::string& name, double gameID, double gameMode);
zx::URLRequest scoreListRequest(double gameID, double gameMode, ListPeriod period);
zx::URLRequest latestScoresFeed(double cacheBust);
zx::URLRequest featuredGamesFeed(double cacheBust);
zx::URLRequest promotionFeed(double cacheBust, const std::string& listType);

using Row = std::map<std::string, std::string>;
// The rows of a reply: `cant` read as a number (missing, not a number or
// negative: none); row i holds field + i for every field; the rows stop at
// the first one missing a field, and at `cap`.
std::vector<Row> readRows(const zx::URLVariables& reply, std::initializer_list<const char*> fields,
                          size_t cap = kListRowCap);

// Server text as plain text for a field: invalid UTF-8 replaced, control
// characters and bidirectional controls dropped, cut to `cap` characters.
std::string plainText(const std::string& text, size_t cap = kServerTextCap);
// Upper case for the letters of ASCII and Latin-1.
std::string upperCase(const std::string& text);

}  // namespace online
