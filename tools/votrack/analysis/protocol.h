// The protocols of an evaluation: who starts where and what counts as lost.
// Their names are what eval.json and --protocol hold.
#ifndef VOTRACK_PROTOCOL_H
#define VOTRACK_PROTOCOL_H

#include <string>

namespace votrack {

enum class Protocol { Touch, Detection, Reset, Tre, Sre };

// "touch", "detection", "reset", "tre", "sre"; false for anything else.
bool ParseProtocol(const std::string &text, Protocol &protocol);
std::string ProtocolName(Protocol protocol);

} // namespace votrack

#endif // VOTRACK_PROTOCOL_H
