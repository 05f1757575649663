#pragma once
// The score pages: the send page with the signed, compressed report, the page for an
// empty table and the page leading to the online table.
#include "ranklet/TemplateEngine.h"

#include <string>

namespace Lumo {

class RankletLibrary;

// The placeholder tables of the report, the send page and the two info pages.
const TemplateField* ReportFields(size_t& count);
const TemplateField* SendFields(const RankletLibrary& library, size_t& count);
const TemplateField* InfoFields(const RankletLibrary& library, size_t& count);

// The report expanded for the library's tables (unsigned, uncompressed XML).
std::string BuildReport(const RankletLibrary& library);
// The send page's HTML_DATA: 32 hex digits of MD5(key + base64), then the Base64 text of
// the compressed report. Empty when compression fails.
std::string SignReport(const std::string& report, const std::string& key);

// APP_PATH: the folder of the library file with its separator, "\" made "/" and spaces
// written as %20, at most 259 characters.
std::string AppPathOf(const std::string& libraryFile);
// The machine id from the settings store, created there when missing: 32 hex digits.
std::string MachineId();

// Where the pages are written: the user's temporary folder and "rz_hscore.html".
std::string PageFilePath();

}  // namespace Lumo
