// Sequence attributes as the OTB toolkit groups results by them: a sequence
// folder may hold attributes.txt, one line of comma-separated codes such as
// "SV,OCC,FM" (scale variation, occlusion, fast motion, ...).
#ifndef VOTRACK_ATTRIBUTES_H
#define VOTRACK_ATTRIBUTES_H

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace votrack {

// Codes of the file's text, blanks trimmed, repeats and empty fields
// dropped, in the order given. Throws Error naming `source` for a code that
// is not letters, digits, '-' or '_' (it becomes part of file names).
std::vector<std::string> ParseAttributes(const std::string &text, const std::string &source);
// attributes.txt of a sequence folder; none when the folder holds no such file.
std::vector<std::string> LoadAttributes(const std::string &sequenceDir);

// Attribute code -> positions of the sequences that have it, codes in
// alphabetical order, positions ascending.
std::map<std::string, std::vector<size_t>> GroupByAttribute(const std::vector<std::vector<std::string>> &perSequence);

} // namespace votrack

#endif // VOTRACK_ATTRIBUTES_H
