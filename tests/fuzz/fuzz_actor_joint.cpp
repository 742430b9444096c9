// Fuzz target of the joint setup reader: each input is read onto a freshly loaded small
// character, whose tree (when linked) is then used.
#include <cstdint>
#include <string>
#include <string_view>

#include "qvtoolkit/actor/actor.h"
#include "tests/fuzz/actor_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool silenced = (actor_fuzz::silence(), true);
    (void)silenced;
    static const std::string character = std::string(QV_FIXTURE_DIR) + "/actor/character.mqo";

    Actor actor;
    actor_fuzz::check(actor.loadObject(character));
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (actor.loadJointData(text)) {
        actor_fuzz::check(actor.isTreeBuilt());
        // A second read moves the joints without linking again.
        actor_fuzz::check(actor.loadJointData(text));
    }
    actor_fuzz::useCharacter(actor);
    return 0;
}
