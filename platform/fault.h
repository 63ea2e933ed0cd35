// Why something failed, said one way everywhere: what kind of fault it is (which the code
// checks), the system's error number where the system gave one, and the words the player
// reads (which the code never compares).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace trevlo {

enum class FaultKind {
    none,              // it worked
    system_error,      // the system refused; its number and words say why
    missing,           // the system says there is no such file or folder
    name_taken,        // a new file was to be made under a name that exists
    not_a_file,        // the name stands for a folder, a pipe, a device: no regular file
    is_the_table,      // the name stands for trevlo3.txt, which no other output may replace
    too_large,         // larger than the program reads
    link_not_followed, // a link another user planted in a shared folder
    other,             // none the code tells apart: its words say what it was
};

class Fault {
  public:
    // Nothing failed.
    Fault() = default;
    // A fault of the game's own, in its usual words (not_a_file, is_the_table, too_large,
    // link_not_followed) or in `words`.
    explicit Fault(FaultKind kind);
    Fault(FaultKind kind, std::string words) : kind_(kind), words_(std::move(words)) {}

    // The system's fault `number` (an errno value, or on Windows a Windows error code) in
    // its words. Only the files of one system (NAME_posix.cpp, NAME_windows.cpp) make these.
    static Fault of_system(FaultKind kind, int number, std::string words) {
        Fault fault(kind, std::move(words));
        fault.number_ = number;
        return fault;
    }

    explicit operator bool() const { return kind_ != FaultKind::none; }
    FaultKind kind() const { return kind_; }
    int system_number() const { return number_; }
    const std::string& words() const { return words_; }

    // The same fault told in other words ("it could not be read at start-up (...)").
    Fault told_as(std::string words) const {
        Fault told = *this;
        told.words_ = std::move(words);
        return told;
    }

    friend bool operator==(const Fault& fault, FaultKind kind) { return fault.kind_ == kind; }

  private:
    FaultKind kind_ = FaultKind::none;
    int number_ = 0;
    std::string words_;
};

// The C library's fault `error` (an errno value), in its words (strerror), of the kind it
// is (ENOENT: missing, EEXIST: name_taken). For the files of one system.
Fault errno_fault(int error);

// "Cannot allocate memory", as the system says it.
Fault out_of_memory();

// What a function that makes something gives back: the thing, or why it could not be made.
template <class T> class Result {
  public:
    Result(T value) : value_(std::move(value)) {}
    // `fault` is a fault (something failed).
    Result(Fault fault) : fault_(std::move(fault)) {}

    bool ok() const { return !fault_; }
    const T& value() const { return *value_; }
    T& value() { return *value_; }
    const Fault& fault() const { return fault_; }

  private:
    std::optional<T> value_;
    Fault fault_;
};

} // namespace trevlo
