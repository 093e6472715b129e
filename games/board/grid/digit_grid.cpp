/*
 * Runs a digit search. A grid of digits hides up to 16 drawn digit runs, and a list shows each
 * placed run as its digits (mode 1), its digit sum (modes 2 and 3) or its digit product (mode 22).
 * frame1 sets up; generateNumbers and chooseLang pick the runs; startWordSearch places them and
 * builds the grid and list. A press on a cell, moves over cells and a release on the stage select
 * a straight run, which checkWord matches by value against usedWords, the runs not yet found. The
 * last find ends the round with the remaining limit as the score.
 */
#include "games/board/grid/digit_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "games/common/draws.h"
#include "platform/runtime.h"
#include "platform/value.h"
#include "shell/main_timeline.h"
#include "shell/sounds.h"

namespace board {

namespace {

constexpr size_t kMaxItems = 16;
constexpr int kCandidates = 5000;
constexpr int kPlacementAttempts = 1500;
// Passes of placing before the first item is laid down by hand: a round with
// nothing to find could never end.
constexpr int kPlacementPasses = 5;
constexpr double kOutOfSight = 3000;
// Where a hint or a cross-out sits on a list text.
constexpr double kListMarkX = 47, kListMarkY = 10;
// Selection bars are nearly opaque, so they show clearly on the grid.
constexpr double kBarAlpha = 0.85;
constexpr double kListWidth = 95, kListRowHeight = 22, kListTop = 90;

std::string digitText(double d) { return zx::numberToString(d); }

}  // namespace

// Adds the value of each digit character: "347" gives 14, and an empty text gives 0.
int digitSum(const std::string& digits) {
    int s = 0;
    for (char c : digits) s += c - '0';
    return s;
}

// Multiplies the digits: "347" gives 84, and an empty text gives 1.
int digitProduct(const std::string& digits) {
    int p = 1;
    for (char c : digits) p *= c - '0';
    return p;
}

CrossLine::CrossLine() {
    // The cross-out animation stops on frame index 9 and stays there.
    addFrameScript(9, [this] { stop(); });
}

// frame1 is the first frame's script, so all set-up waits until the clip reaches that frame.
GAME7_285::GAME7_285() { addFrameScript(0, &GAME7_285::frame1); }

shell::MainTimeline* GAME7_285::main() const { return shell::mainOf(this); }

bool GAME7_285::practice() const {
    auto* m = main();
    return m && m->getRelax() == 1;
}

// Gives the text a run is listed and judged by. "347" stays "347" in mode 1, becomes "84" in mode
// 22, and becomes "14" otherwise.
std::string GAME7_285::valueOf(const std::string& digits) const {
    if (gameMode == 1) return digits;
    if (gameMode == 22) return std::to_string(digitProduct(digits));
    return std::to_string(digitSum(digits));
}

// ---------------------------------------------------------------- set-up

void GAME7_285::frame1() {
    letterFormat = zx::TextFormat{};
    letterFormat.font = "Arial";
    letterFormat.size = 34;
    letterFormat.color = 0xFFFFFF;
    letterFormat.align = zx::TextFormat::Align::Center;
    letterFormat2 = letterFormat;
    letterFormat2.size = 20;
    currColor = 0;
    sss = 0;
    ended = false;

    bc = mc("bc");
    mcT = mc("mcT");
    btnExit = mc("btnExit");
    h = mc("h");
    holder = mc("holder");
    tf_limit = tf("tf_limit");
    tf_res = tf("tf_res");
    tf_res->setText("");
    h->x = kOutOfSight;

    auto* m = main();
    if (m && m->timeLimitedHomework.looseEquals(zx::Value(2))) tf_limit->visible = false;

    stop();
    limit = 500;
    timer = zx::Timer::create(1000, 500);

    double shellMode = m ? m->gameMode : 9;
    // Shell modes map to game modes: 7 to 1, 8 to 2, 22 to 22, and any other to 3. With no main
    // timeline, 9 is assumed, which gives 3.
    gameMode = shellMode == 7 ? 1 : shellMode == 8 ? 2 : shellMode == 22 ? 22 : 3;
    if (gameMode == 22) {
        // Mode 22 starts the bonus at 100 instead of 500, with its own timer.
        limit = 100;
        timer = zx::Timer::create(2000, 100);
    }
    tf_limit->setText("+" + zx::numberToString(limit));
    timer->addEventListener(zx::TimerEvent::TIMER, this, &GAME7_285::countDown);

    // Cleared first, so checkUnique compares only against values chosen in this round.
    unique.clear();
    chooseLang(generateNumbers(gameMode));

    btnExit->addEventListener(zx::MouseEvent::MOUSE_DOWN, this, &GAME7_285::exit);
    btnExit->buttonMode = true;
    btnExit->mouseChildren = false;

    // The title frame is the game mode itself. The background takes frame 6 in mode 2, frame 3 in
    // mode 3 and frame 4 otherwise.
    mcT->gotoAndStop(gameMode);
    bc->gotoAndStop(4);
    if (gameMode == 2) bc->gotoAndStop(6);
    if (gameMode == 3) bc->gotoAndStop(3);

    if (practice()) tf_limit->setText("-");
}

std::string GAME7_285::generateNumbers(int mode) {
    std::string out;
    auto add = [&out](const std::string& piece) {
        if (!out.empty()) out += ",";
        out += piece;
    };
    if (mode == 22) {
        // Mode 22 lists each pair a <= b of the digits 1 to 9 once: 45 items from "11" to "99".
        // Their products repeat (2 x 8 and 4 x 4 both give 16), which checkUnique weeds out.
        for (int a = 1; a <= 9; ++a)
            for (int b = a; b <= 9; ++b) add(std::to_string(a * 10 + b));
        return out;
    }
    // Other modes join 5000 random runs into one comma-separated text, which chooseLang splits
    // again.
    for (int i = 0; i < kCandidates; ++i) {
        // A draw of 0 would make a number shorter than the game means; a
        // digit 0 would make a product or sum that no run can match.
        int length;
        if (mode == 1) {
            games::draw();  // drawn and not used
            length = static_cast<int>(games::drawAtLeastOne(3)) + 2;
        } else {
            length = static_cast<int>(games::drawAtLeastOne(3)) + 1;
        }
        std::string piece;
        for (int j = 0; j < length; ++j) piece += digitText(games::drawAtLeastOne(8));
        add(piece);
    }
    return out;
}

double GAME7_285::randomSort(const std::string&, const std::string&) { return games::randomSort(); }

bool GAME7_285::checkUnique(const std::string& item) {
    if (gameMode == 1) return true;
    std::string v = valueOf(item);
    if (std::find(unique.begin(), unique.end(), v) != unique.end()) return false;
    unique.push_back(v);
    return true;
}

void GAME7_285::chooseLang(const std::string& candidates) {
    std::vector<std::string> pieces;
    size_t from = 0;
    // Splits on commas and skips empty pieces: "12,,34" gives "12" and "34".
    while (from <= candidates.size()) {
        size_t comma = candidates.find(',', from);
        if (comma == std::string::npos) comma = candidates.size();
        if (comma > from) pieces.push_back(candidates.substr(from, comma - from));
        from = comma + 1;
    }
    // Shuffles with a random comparator, then keeps the first 16 pieces whose value is new.
    zx::sortWith(pieces, [this](const std::string& a, const std::string& b) { return randomSort(a, b); });
    std::vector<std::string> chosen;
    for (const auto& p : pieces) {
        if (chosen.size() == kMaxItems) break;
        if (checkUnique(p)) chosen.push_back(p);
    }
    // The kept runs are sorted as text and exact duplicates are dropped. So mode 1, where
    // checkUnique accepts every piece, can end with fewer than 16.
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    wordList = chosen;
    startWordSearch();
    startTimer();
}

std::vector<std::vector<std::string>> GAME7_285::placeLetters() {
    const int cols = static_cast<int>(puzzleSize), rows = static_cast<int>(puzzleSizeY);
    // Cells are indexed [column][row]; an empty string marks a free cell.
    std::vector<std::vector<std::string>> cells(cols, std::vector<std::string>(rows));
    std::vector<std::string> remaining = wordList;
    usedWords.clear();
    for (int attempt = 0; attempt < kPlacementAttempts && !remaining.empty(); ++attempt) {
        // Five draws per attempt, always in this order.
        size_t k = static_cast<size_t>(std::floor(games::draw() * static_cast<double>(remaining.size())));
        int col = static_cast<int>(std::floor(games::draw() * cols));
        int row = static_cast<int>(std::floor(games::draw() * rows));
        int dx = static_cast<int>(std::floor(games::draw() * 3)) - 1;
        int dy = static_cast<int>(std::floor(games::draw() * 3)) - 1;
        k = std::min(k, remaining.size() - 1);
        // A zero direction is skipped only after all five draws, so each attempt uses the same
        // number of draws.
        if (dx == 0 && dy == 0) continue;
        const std::string& item = remaining[k];
        bool fits = true;
        // An item fits when every cell on its line is inside the grid and is either free or
        // already holds the same digit. For example, "347" from column 2, row 5 with dx 1 and dy
        // -1 takes (2,5), (3,4) and (4,3).
        for (size_t j = 0; j < item.size() && fits; ++j) {
            int c = col + static_cast<int>(j) * dx, r = row + static_cast<int>(j) * dy;
            if (c < 0 || c >= cols || r < 0 || r >= rows) fits = false;
            else if (!cells[c][r].empty() && cells[c][r] != std::string(1, item[j])) fits = false;
        }
        if (!fits) continue;
        for (size_t j = 0; j < item.size(); ++j)
            cells[col + static_cast<int>(j) * dx][row + static_cast<int>(j) * dy] = std::string(1, item[j]);
        // Items still unplaced after 1500 attempts are left out of usedWords and so are never
        // listed.
        usedWords.push_back(item);
        remaining.erase(remaining.begin() + static_cast<long>(k));
    }
    return cells;
}

void GAME7_285::startWordSearch() {
    auto gs = std::make_shared<zx::Sprite>();
    gameSprite = gs.get();
    addChild(gs);
    auto addLayer = [this](zx::Sprite*& layer, bool interactive) {
        auto s = std::make_shared<zx::Sprite>();
        s->mouseEnabled = interactive;
        s->mouseChildren = interactive;
        layer = s.get();
        gameSprite->addChild(s);
    };
    // Layers from the bottom up: found bars, the bar being dragged, the cells, then the list. Only
    // the cells take mouse input.
    addLayer(oldOutlineSprite, false);
    addLayer(outlineSprite, false);
    addLayer(letterSprites, true);
    addLayer(wordsSprite, false);

    std::vector<std::vector<std::string>> cells;
    for (int pass = 0; pass < kPlacementPasses; ++pass) {
        cells = placeLetters();
        if (!usedWords.empty() || wordList.empty()) break;
    }
    if (usedWords.empty() && !wordList.empty()) {
        // Placing kept failing: lay the first item along the top row of the
        // empty grid, where it always fits (items have at most five digits).
        cells.assign(puzzleSize, std::vector<std::string>(puzzleSizeY));
        const std::string& item = wordList.front();
        for (size_t j = 0; j < item.size() && j < puzzleSize; ++j) cells[j][0] = std::string(1, item[j]);
        usedWords.push_back(item);
    }
    // The empty cells are filled column by column (c, then r within it),
    // one draw each, digits 1 to 8.
    for (unsigned c = 0; c < puzzleSize; ++c)
        for (unsigned r = 0; r < puzzleSizeY; ++r)
            if (cells[c][r].empty()) cells[c][r] = digitText(games::drawAtLeastOne(8));

    // Each cell is a DigitCell that holds its TextField as child 0, which getSelectedWord reads
    // back. grid maps each column and row to its cell.
    grid.assign(puzzleSize, std::vector<DigitCell*>(puzzleSizeY, nullptr));
    for (unsigned c = 0; c < puzzleSize; ++c) {
        for (unsigned r = 0; r < puzzleSizeY; ++r) {
            auto field = std::make_shared<zx::TextField>();
            field->setFormat(letterFormat);
            // Cell c, r sits at offsetX + spacing * c and offsetY + spacing * r, taking one
            // spacing square.
            field->x = offsetX + spacing * c;
            field->y = offsetY + spacing * r;
            field->fieldWidth = spacing;
            field->fieldHeight = spacing;
            field->selectable = false;
            field->embedFonts = true;
            field->setText(cells[c][r]);
            auto cell = std::make_shared<DigitCell>();
            cell->addChild(field);
            cell->addEventListener(zx::MouseEvent::MOUSE_DOWN, this, &GAME7_285::clickLetter);
            cell->addEventListener(zx::MouseEvent::MOUSE_OVER, this, &GAME7_285::overLetter);
            grid[c][r] = cell.get();
            letterSprites->addChild(cell);
        }
    }
    if (zx::Stage* s = stage()) {
        stageRef_ = s;
        // The release is heard on the stage, so a drag that ends off the grid still finishes.
        // stageRef_ keeps the stage for stopListening.
        s->addEventListener(zx::MouseEvent::MOUSE_UP, this, &GAME7_285::mouseRelease);
    }

    listTexts.clear();
    for (size_t i = 0; i < usedWords.size(); ++i) {
        auto field = std::make_shared<zx::TextField>();
        field->setFormat(letterFormat2);
        field->fieldWidth = kListWidth;
        field->fieldHeight = 42;
        // Four list entries per row: entry 5 sits at x = 95, y = 90 + 22 = 112.
        field->x = kListWidth * static_cast<double>(i % 4);
        field->y = kListTop + kListRowHeight * std::floor(static_cast<double>(i) / 4);
        field->selectable = false;
        field->mouseEnabled = false;
        field->setText(valueOf(usedWords[i]));
        listTexts.push_back(field.get());
        wordsSprite->addChild(field);
    }
    dragMode = "none";
}

void GAME7_285::startTimer() { timer->start(); }

// ---------------------------------------------------------------- dragging

std::optional<GridPoint> GAME7_285::findGridPoint(const zx::DisplayObject* cell) const {
    // Finds the cell by pointer; anything not in the grid gives nullopt.
    for (size_t c = 0; c < grid.size(); ++c)
        for (size_t r = 0; r < grid[c].size(); ++r)
            if (grid[c][r] == cell) return GridPoint{static_cast<int>(c), static_cast<int>(r)};
    return std::nullopt;
}

bool GAME7_285::isValidRange(const std::optional<GridPoint>& p1, const std::optional<GridPoint>& p2) const {
    if (!p1 || !p2) return false;
    int dc = p2->x - p1->x, dr = p2->y - p1->y;
    // Allows straight lines only: the same column, the same row or an exact diagonal. (1,1) to
    // (4,4) passes, (1,1) to (3,4) fails, and a single cell passes.
    return dc == 0 || dr == 0 || std::abs(dc) == std::abs(dr);
}

std::string GAME7_285::getSelectedWord() const {
    if (!isValidRange(startPoint, endPoint)) return "";
    int dc = endPoint->x - startPoint->x, dr = endPoint->y - startPoint->y;
    int steps = std::max(std::abs(dc), std::abs(dr));
    // Steps one cell at a time toward the end point. For example, (4,2) to (1,5) gives steps 3, sx
    // -1 and sy 1, and reads (4,2), (3,3), (2,4), (1,5). Digits come in drag order, so a backward
    // drag reverses them.
    int sx = (dc > 0) - (dc < 0), sy = (dr > 0) - (dr < 0);
    std::string out;
    for (int j = 0; j <= steps; ++j) {
        DigitCell* cell = grid[startPoint->x + j * sx][startPoint->y + j * sy];
        if (cell && cell->numChildren() > 0)
            if (auto* f = dynamic_cast<zx::TextField*>(cell->getChildAt(0))) out += f->text();
    }
    return out;
}

void GAME7_285::clickLetter(zx::Event& e) {
    if (ended) return;
    // Only the start is set here; endPoint and sss come from overLetter.
    startPoint = findGridPoint(e.currentTarget);
    dragMode = "drag";
}

void GAME7_285::overLetter(zx::Event& e) {
    if (ended || dragMode != "drag") return;
    endPoint = findGridPoint(e.currentTarget);
    bool valid = isValidRange(startPoint, endPoint);
    if (valid) {
        std::string word = getSelectedWord();
        // sss holds the selection's length, and mouseRelease judges the selection only when it is
        // above 1.
        sss = word.size();
        std::string shown;
        // The readout shows the digits (mode 1), their sum (mode 2), or the sum or product written
        // out, such as "3+4+5" or "3*4*5".
        if (gameMode == 1) {
            shown = word;
        } else if (gameMode == 2) {
            shown = std::to_string(digitSum(word));
        } else {
            const char* joint = gameMode == 22 ? "*" : "+";
            for (size_t j = 0; j < word.size(); ++j) {
                if (j) shown += joint;
                shown += word[j];
            }
        }
        tf_res->setText(shown);
        h->x = kOutOfSight;
        // In mode 1, a selection equal to an unfound run puts the hint mark beside its list entry
        // and plays a sound. usedWords holds only unfound runs, so found ones get no hint.
        if (gameMode == 1 && std::find(usedWords.begin(), usedWords.end(), word) != usedWords.end()) {
            for (auto* f : listTexts) {
                if (f->text() != word) continue;
                h->x = f->x + kListMarkX;
                h->y = f->y + kListMarkY;
                if (auto* m = main()) m->playSound(shell::secSound(), 1, 0);
            }
        }
    }
    // The drag bar is redrawn from scratch on each move, and left blank when the line is not
    // straight.
    outlineSprite->graphics.clear();
    if (valid) drawOutline(outlineSprite, *startPoint, *endPoint);
}

void GAME7_285::drawOutline(zx::Sprite* sprite, GridPoint p1, GridPoint p2) {
    zx::Graphics& g = sprite->graphics;
    g.lineStyle(outlineSize, colors[currColor], kBarAlpha, zx::Caps::Round);
    g.moveTo(centreX(p1.x), centreY(p1.y));
    g.lineTo(centreX(p2.x), centreY(p2.y));
}

void GAME7_285::mouseRelease(zx::Event&) {
    if (ended || dragMode != "drag") return;
    if (sss > 1) {
        dragMode = "none";
        outlineSprite->graphics.clear();
        tf_res->setText("");
        sss = 0;
        if (isValidRange(startPoint, endPoint)) checkWord(getSelectedWord());
        return;
    }
    // dragMode "" also stops overLetter, which goes on only for "drag".
    dragMode = "";
    outlineSprite->graphics.clear();
    tf_res->setText("");
    sss = 0;
}

// ---------------------------------------------------------------- judging

void GAME7_285::checkWord(const std::string& selection) {
    std::string value = valueOf(selection);
    for (auto it = usedWords.begin(); it != usedWords.end(); ++it) {
        // Matching goes by value, not by position. With "35" listed by its sum 8, a straight "26"
        // or "44" also finds it. Only the first match is removed.
        if (valueOf(*it) != value) continue;
        usedWords.erase(it);
        foundWord(value);
        return;
    }
}

void GAME7_285::foundWord(const std::string& value) {
    if (auto* m = main()) m->playSound(shell::tick(), 3, 0);
    // The found bar stays on the lower layer in the current colour. Then the colour moves on
    // through colors, wrapping round at the end.
    if (startPoint && endPoint) drawOutline(oldOutlineSprite, *startPoint, *endPoint);
    currColor = (currColor + 1) % colors.size();
    auto& lib = zx::Runtime::current().library();
    for (auto* f : listTexts) {
        if (f->text() != value) continue;
        // A CrossLine is made by name from the library and placed over the matching list entry.
        if (auto line = lib.create("CrossLine")) {
            line->x = f->x + kListMarkX;
            line->y = f->y + kListMarkY;
            line->mouseEnabled = false;
            line->mouseChildren = false;
            holder->addChild(line);
        }
        h->x = kOutOfSight;
    }
    if (usedWords.empty()) endGame();
}

// ---------------------------------------------------------------- clock and end

void GAME7_285::countDown() {
    if (ended || practice()) return;
    // Takes one point off per timer event, never going below 0; practice leaves the limit
    // unchanged.
    limit = std::max(0.0, limit - 1);
    tf_limit->setText("+" + zx::numberToString(limit));
}

void GAME7_285::stopListening() {
    if (timer) {
        timer->stop();
        timer->removeEventListener(zx::TimerEvent::TIMER, this, &GAME7_285::countDown);
    }
    // stageRef_ is cleared after the listener is removed, so a second call leaves the stage alone.
    if (stageRef_) stageRef_->removeEventListener(zx::MouseEvent::MOUSE_UP, this, &GAME7_285::mouseRelease);
    stageRef_ = nullptr;
    dragMode = "none";
}

void GAME7_285::endGame() {
    if (ended) return;
    ended = true;
    stopListening();
    auto* m = main();
    if (!m) return;
    // A homework on these games is finished when the whole list is found
    // with at least the target left on the countdown.
    if (m->getHomework() && limit >= m->getTargetScore()) m->homeFinished = true;
    // The score is whatever is left of the bonus. For example, 430 left against a target of 400
    // also finishes the homework.
    m->score = limit;
    m->gotoAndStop("over");
}

void GAME7_285::cleanUp() {
    if (gameSprite) removeChild(gameSprite);
    // Removing gameSprite takes all four layers and the cells with it, and the layer pointers are
    // nulled to match.
    gameSprite = oldOutlineSprite = outlineSprite = letterSprites = wordsSprite = nullptr;
    grid.clear();
    listTexts.clear();
}

void GAME7_285::exit(zx::Event&) {
    if (ended) return;
    ended = true;
    stopListening();
    cleanUp();
    // The exit button returns to the homework screen during homework, and to the menu otherwise.
    if (auto* m = main()) m->gotoAndStop(m->getHomework() ? "home" : "menu");
}

}  // namespace board
