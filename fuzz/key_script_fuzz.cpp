// libFuzzer on key scripts: any bytes read without a fault; a script that reads holds poll
// numbers from 1 that never go back and keys of one character or one scan code, and written
// again with each key's name it reads back as the same keys.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "record/key_script.h"

using trevlo::KeyText;
using trevlo::record::ScriptedKey;

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "key_script_fuzz: %s\n", what);
    std::abort();
}

// One character (a byte) or a scan code (0 then the code): the two kinds of key there are.
bool is_a_key(const KeyText& key) {
    return key.length == 1 || (key.length == 2 && key.bytes[0] == 0);
}

bool same(const ScriptedKey& a, const ScriptedKey& b) {
    return a.poll == b.poll && a.kind == b.kind &&
           (a.kind == ScriptedKey::Kind::quick_exit || a.key == b.key);
}

std::string written(const std::vector<ScriptedKey>& keys) {
    std::string text = "# written again\n";
    for (const ScriptedKey& k : keys)
        text +=
            std::to_string(k.poll) + " " +
            (k.kind == ScriptedKey::Kind::quick_exit ? "F12" : trevlo::record::key_name(k.key)) +
            "\n";
    return text;
}

void check_keys(const std::vector<ScriptedKey>& keys, std::size_t lines) {
    if (keys.size() > lines) fail("more keys than lines");
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].poll < 1) fail("a poll number below 1");
        if (i > 0 && keys[i].poll < keys[i - 1].poll) fail("poll numbers going back");
        if (keys[i].kind == ScriptedKey::Kind::key && !is_a_key(keys[i].key))
            fail("a key that is neither a character nor a scan code");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The whole input as one key's name: a key it names has a name that reads back as it.
    ScriptedKey named;
    if (trevlo::record::parse_key_name(text, named) && named.kind == ScriptedKey::Kind::key) {
        ScriptedKey again;
        if (!is_a_key(named.key)) fail("a named key that is no key");
        if (!trevlo::record::parse_key_name(trevlo::record::key_name(named.key), again) ||
            !same(named, again))
            fail("a key's name reads as another key");
    }

    std::vector<ScriptedKey> keys;
    std::istringstream in(text);
    if (const trevlo::Fault fault = trevlo::record::parse_key_script(in, keys)) {
        if (fault.words().find("line ") != 0) fail("a refusal that names no line");
        return 0;
    }
    std::size_t lines = 1;
    for (char c : text) lines += c == '\n';
    check_keys(keys, lines);
    std::vector<ScriptedKey> back;
    std::istringstream again(written(keys));
    if (trevlo::record::parse_key_script(again, back)) fail("a written script does not read");
    if (back.size() != keys.size()) fail("a written script reads as another number of keys");
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (!same(keys[i], back[i])) fail("a written script reads as other keys");
    return 0;
}
