/*
 * Converts protocols to and from text through one table of names, matched exactly, case included.
 */
#include "analysis/protocol.h"

#include <cstddef>

namespace votrack {
namespace {

// In the order of the Protocol enumerators, because both functions use an enumerator's number as
// its index here.
const char *const kProtocolNames[] = {"touch", "detection", "reset", "tre", "sre"};

} // namespace

bool ParseProtocol(const std::string &text, Protocol &protocol)
{
    for (size_t i = 0; i < sizeof(kProtocolNames) / sizeof(kProtocolNames[0]); ++i) {
        if (text == kProtocolNames[i]) {
            protocol = static_cast<Protocol>(i);
            return true;
        }
    }
    return false;
}

std::string ProtocolName(Protocol protocol)
{
    return kProtocolNames[static_cast<int>(protocol)];
}

} // namespace votrack
