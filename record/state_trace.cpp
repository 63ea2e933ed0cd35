// Writing the state trace from the world's lists: one loop over each list, so a
// new global or field shows in the trace without a change here.
#include "record/state_trace.h"

#include <cstdio>

#include "world/world.h"

namespace trevlo::record {

namespace {
// Texts are bytes: printable ASCII as it is, everything else escaped, so the
// line is valid JSON and every byte can be read back.
void append_text(std::string& out, std::string_view bytes) {
    out += '"';
    for (char ch : bytes) {
        // Unsigned, so that bytes from 128 up fail the range test as large values and print as two
        // hex digits after the zeros.
        auto b = static_cast<unsigned char>(ch);
        if (b == '"' || b == '\\') {
            out += '\\';
            out += ch;
        } else if (b >= 32 && b < 127) {
            out += ch;
        } else {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", b);
            out += esc;
        }
    }
    out += '"';
}

// The macros below call append_value for each listed field, and the field's type picks the
// overload, which decides between a JSON number and a text.
void append_value(std::string& out, std::int16_t v) {
    out += std::to_string(v);
}
void append_value(std::string& out, std::int32_t v) {
    out += std::to_string(v);
}
void append_value(std::string& out, float v) {
    // Nine significant digits give back the same float.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    out += buf;
}
void append_value(std::string& out, char v) {
    append_text(out, std::string_view(&v, 1));
}
void append_value(std::string& out, const KeyText& k) {
    append_text(out, k.view());
}
void append_value(std::string& out, const Name16& n) {
    append_text(out, n.view());
}

// first belongs to the object being written: it must be true at each opening brace, and this call
// clears it so that later names get their comma. The names come from the macros' # operator and
// are C++ identifiers, so they need no escaping.
void append_name(std::string& out, bool& first, const char* name) {
    if (!first) out += ',';
    first = false;
    out += '"';
    out += name;
    out += "\":";
}

// Works only where out, first and r are in scope, as they are in the function TREVLO_TRACE_RECORD
// makes.
#define TREVLO_TRACE_FIELD(type, name)                                                             \
    append_name(out, first, #name);                                                                \
    append_value(out, r.name);

// field_list is itself a macro that applies the one it is given to each field, so a record with a
// field PY of 3 adds "PY":3 to its object.
#define TREVLO_TRACE_RECORD(record_type, field_list)                                               \
    void append_record(std::string& out, const record_type& r) {                                   \
        bool first = true;                                                                         \
        out += '{';                                                                                \
        field_list(TREVLO_TRACE_FIELD) out += '}';                                                 \
    }
TREVLO_TRACE_RECORD(BUILDING, TREVLO_BUILDING_FIELDS)
TREVLO_TRACE_RECORD(EXTRA, TREVLO_EXTRA_FIELDS)
TREVLO_TRACE_RECORD(HELECOPTER, TREVLO_HELECOPTER_FIELDS)
TREVLO_TRACE_RECORD(LIGHTNING, TREVLO_LIGHTNING_FIELDS)
TREVLO_TRACE_RECORD(XPLODE, TREVLO_XPLODE_FIELDS)
TREVLO_TRACE_RECORD(RESCUELIGHT, TREVLO_RESCUELIGHT_FIELDS)
TREVLO_TRACE_RECORD(SCORE, TREVLO_SCORE_FIELDS)
TREVLO_TRACE_RECORD(WEATHER_RECORD, TREVLO_WEATHER_FIELDS)
#undef TREVLO_TRACE_RECORD
#undef TREVLO_TRACE_FIELD

template <class Record, int N> void append_table(std::string& out, const Table<Record, N>& table) {
    // Tables count from 1 but JSON arrays from 0, so element 0 of the array is table[1].
    out += '[';
    for (int i = 1; i <= N; ++i) {
        if (i > 1) out += ',';
        append_record(out, table[i]);
    }
    out += ']';
}

void append_kept(std::string& out) {
    // Grouped by the routine that keeps them: "MAKELEVEL": {"PY": .., "PO": ..}.
    const char* open_routine = nullptr;
    // Two flags for two levels: first_routine places commas between routines, first between the
    // names inside one.
    bool first_routine = true, first = true;
// A routine's object is closed when the next entry names another routine, so the entries of one
// routine must stand together in the list; apart, its name would appear twice.
#define TREVLO_TRACE_KEPT(type, name, routine, local)                                              \
    if (open_routine == nullptr || std::string_view(open_routine) != #routine) {                   \
        if (open_routine != nullptr) out += '}';                                                   \
        append_name(out, first_routine, #routine);                                                 \
        out += '{';                                                                                \
        open_routine = #routine;                                                                   \
        first = true;                                                                              \
    }                                                                                              \
    append_name(out, first, #local);                                                               \
    append_value(out, world::name);
    TREVLO_WORLD_KEPT(TREVLO_TRACE_KEPT)
#undef TREVLO_TRACE_KEPT
    if (open_routine != nullptr) out += '}';
}
} // namespace

// Adds to out without clearing it, which is left to the caller. The values are read from the world
// at the moment of the call, so the time of calling decides which state the line shows. Line ends
// inside texts are escaped, so one call makes exactly one line.
void append_state_line(std::string& out, std::int64_t poll, std::string_view screen) {
    out += "{\"poll\":";
    out += std::to_string(poll);
    out += ",\"screen\":";
    append_text(out, screen);
    out += ",\"globals\":{";
    bool first = true;
#define TREVLO_TRACE_GLOBAL(type, name)                                                            \
    append_name(out, first, #name);                                                                \
    append_value(out, world::name);
    TREVLO_WORLD_GLOBALS(TREVLO_TRACE_GLOBAL)
#undef TREVLO_TRACE_GLOBAL
    out += "},\"kept\":{";
    append_kept(out);
    out += "},\"tables\":{";
    // The globals left first false; without the reset the tables object would open with a comma.
    first = true;
#define TREVLO_TRACE_TABLE(record, name, size)                                                     \
    append_name(out, first, #name);                                                                \
    append_table(out, world::name);
    TREVLO_WORLD_TABLES(TREVLO_TRACE_TABLE)
#undef TREVLO_TRACE_TABLE
    out += "}}\n";
}

} // namespace trevlo::record
