// High-score entry: the rank of a new score, the name typed for it, and the closing line.
#include "shell/score_entry.h"

#include <string_view>
#include <utility>

#include "shell/program_run.h"
#include "shell/screen_loop.h"
#include "world/running_screen.h"
#include "world/world.h"

namespace trevlo {

using namespace world;

namespace {
constexpr std::string_view CAPTION = "Trevlo 3: High Score!";
constexpr int ENTRY_ROW = 11;
constexpr int NAME_LENGTH = 16;

// The name being typed, 0 to 16 characters.
struct TypedName {
    char chars[NAME_LENGTH]{};
    int length = 0;
    std::string_view view() const { return {chars, static_cast<std::size_t>(length)}; }
};

// Marks the entry unfinished for as long as it lives or until it is stored; a program
// ended from inside the entry leaves no entry marked behind it.
class UnfinishedEntry {
  public:
    UnfinishedEntry() : aside_(this_run().score_entry) {
        aside_.table_before_entry = S;
        aside_.unfinished = true;
    }
    ~UnfinishedEntry() { stored(); }
    UnfinishedEntry(const UnfinishedEntry&) = delete;
    UnfinishedEntry& operator=(const UnfinishedEntry&) = delete;
    void stored() { aside_.unfinished = false; }

  private:
    EntrySetAside& aside_;
};

// The number of entries that stay above a new score: every one scoring at least as
// much, so a new score goes below the equal ones.
std::int16_t entries_above(std::int16_t POINTS) {
    std::int16_t C = 0;
    for (int i = 1; i <= S.size; ++i)
        if (S[i].S >= POINTS) C = static_cast<std::int16_t>(i);
    return C;
}

// Entries C + 1 to 15 move down one place; the old sixteenth ends at C + 1.
void make_room_below(std::int16_t C) {
    for (int i = S.size - 1; i >= C + 1; --i) std::swap(S[i], S[i + 1]);
}

// Any key of one character is typed text, control characters included, except the four
// that edit or end the name. Keys of two characters (arrows, F-keys) type nothing.
bool types_text(const KeyText& K) {
    return K.length == 1 && !K.is(ch::BACKSPACE) && !K.is(ch::TAB) && !K.is(ch::ENTER) &&
           !K.is(ch::ESC);
}

void apply_key(TypedName& N, const KeyText& K) {
    if (types_text(K) && N.length < NAME_LENGTH) N.chars[N.length++] = K.bytes[0];
    if (K.is(ch::BACKSPACE) && N.length > 0) --N.length;
}

// The blank after the name clears the cell of a character just removed.
void print_prompt(const TypedName& N) {
    print_at(ENTRY_ROW, "-> ", LineEnd::stay);
    print_text(N.view(), LineEnd::stay);
    print_text(" ");
}

// Enter or Esc ends the entry only once there is a name to store.
bool ends_entry(const KeyText& K, const TypedName& N) {
    return (K.is(ch::ENTER) || K.is(ch::ESC)) && N.length > 0;
}

// Always longer than the prompt it replaces, so it covers it without a clear.
void print_closing_line(std::int16_t rank, const TypedName& N, std::int16_t POINTS) {
    print_at(ENTRY_ROW, "#", LineEnd::stay);
    print_text(decimal_digits(rank).view(), LineEnd::stay);
    print_text(": ", LineEnd::stay);
    print_text(N.view(), LineEnd::stay);
    print_text(" ", LineEnd::stay);
    print_text(score_field(POINTS).view());
}
} // namespace

void ADDSCORE(std::int16_t POINTS) {
    running_screen = RunningScreen::entry; // for the state trace, also when the score is too low
    // A score must beat the sixteenth strictly to enter.
    if (S[S.size].S >= POINTS) return;
    // This routine's own counter, name and key: the globals A and K stay as they are.
    std::int16_t A = 0;
    TypedName N;
    KeyText K;
    const std::int16_t C = entries_above(POINTS);
    UnfinishedEntry entry;
    make_room_below(C);
    do {
        begin_screen_pass(CAPTION);
        apply_key(N, K);
        print_prompt(N);
        K = end_screen_pass(A);
    } while (!ends_entry(K, N));
    S[C + 1] = SCORE{POINTS, name16(N.view())};
    entry.stored();
    do {
        begin_screen_pass(CAPTION);
        print_closing_line(static_cast<std::int16_t>(C + 1), N, POINTS);
    } while (end_screen_pass(A).empty());
}

void abandon_unfinished_score_entry() {
    EntrySetAside& aside = this_run().score_entry;
    if (!aside.unfinished) return;
    S = aside.table_before_entry;
    aside.unfinished = false;
}

void with_unfinished_entry_set_aside(void (*save)()) {
    EntrySetAside& aside = this_run().score_entry;
    if (!aside.unfinished) {
        save();
        return;
    }
    std::swap(S, aside.table_before_entry);
    save();
    std::swap(S, aside.table_before_entry);
}

} // namespace trevlo
