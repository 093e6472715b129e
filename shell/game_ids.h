// The game id table: every id, its title, the main-timeline frame that hosts
// it and where it can be chosen (menu slot, preview page, random draw, the
// "2" offer) and whether its stored best is added to each round's score.
#pragma once

#include <array>
#include <string>

namespace shell {

struct GameId {
    int id;
    const char* title;  // "" for id 22, which has no title of its own
    const char* frame;  // main-timeline label
    int menuSlot;       // 0: no slot of its own
    int previewPage;    // 0: no page
    bool random;        // the random-game button can draw it
    int offer;          // the "2" variant offered on "howto", 0: none
    bool cumulative;    // the stored best is added to every round's score
};

// clang-format off
inline constexpr std::array<GameId, 22> kGameIds = {{
    {1,  "TRUE OR FALSE",     "g1",  1,  1,  true,  15, false},
    {2,  "FIND RESULT",       "g2",  2,  2,  true,  16, false},
    {3,  "FIND FORMULA",      "g3",  3,  3,  true,  17, false},
    {4,  "TWO NUMBERS",       "g4",  4,  4,  true,  0,  false},
    {5,  "CRUSH AND COUNT",   "g5",  5,  7,  true,  20, false},
    {6,  "LEFT OR RIGHT",     "g6",  6,  5,  true,  19, false},
    {7,  "HIDDEN NUMBERS",    "g7",  7,  11, true,  0,  true},
    {8,  "ADDING GRID",       "g7",  8,  6,  true,  0,  true},
    {9,  "ADDING GRID - PRO", "g7",  9,  10, true,  0,  true},
    {10, "MATH TEST",         "g10", 10, 9,  true,  18, false},
    {11, "MATH CONNECT",      "g11", 11, 8,  true,  0,  false},
    {12, "FLOOD",             "g12", 12, 12, false, 0,  false},
    {13, "PLUS OR MINUS",     "g13", 13, 13, false, 0,  false},
    {14, "MATH BREAK",        "g14", 14, 14, false, 0,  false},
    {15, "TRUE OR FALSE 2",   "g15", 0,  0,  false, 0,  false},
    {16, "FIND RESULT 2",     "g16", 0,  0,  false, 0,  false},
    {17, "FIND FORMULA 2",    "g17", 0,  0,  false, 0,  false},
    {18, "MATH TEST 2",       "g18", 0,  0,  false, 0,  false},
    {19, "LEFT OR RIGHT 2",   "g19", 0,  0,  false, 0,  false},
    {20, "CRUSH AND COUNT 2", "g20", 0,  0,  false, 0,  false},
    // PAIRS is chosen through slot 15 and page 15, which carry id 15;
    // "howto" turns 15 into 21.
    {21, "PAIRS",             "g21", 15, 15, false, 0,  false},
    {22, "",                  "g22", 22, 16, false, 0,  true},
}};
// clang-format on

// The random-game button draws ceil(r * 11): ids 1 to 11.
inline constexpr int kRandomGames = 11;
// The id that PAIRS's menu slot and preview page carry.
inline constexpr int kPairsChoice = 15;
inline constexpr int kPairs = 21;
// The id of the overall-total leaderboard, which is no game.
inline constexpr int kOverallBoard = 100;

// The row of a game id, or null when the value names no game.
const GameId* gameInfo(double id);
// The id a page of the preview browser selects (pages 1 to 16), or 0.
int gameOfPreviewPage(int page);
// The "2" variant offered for an id, or 0.
int offerOf(double id);
bool isCumulative(double id);

}  // namespace shell
