#pragma once
// The crash report's upload: one multipart form POST carrying the application's extra
// fields, the product, its version, the user's text, the report's title and text, and
// optionally a file (the demo being recorded) as its "demofile" part.
#include <map>
#include <string>

namespace Lumo {

struct CrashUpload {
    static constexpr const char* kBoundary = "---------------------------7d3e1f30eec";

    // Extra fields of the application, sent first, in ascending byte order of names.
    std::map<std::string, std::string> extraFields;
    std::string productName;
    std::string productVersion;
    std::string userText;
    std::string title;
    std::string report;
    // The attachment's bytes are sent when this is set (none when it could not be read).
    bool attach = false;
    std::string attachment;
    // Host name with an optional ":port": the transfer's address and the Host header.
    std::string submitHost;

    // The whole request: header lines, an empty line and the body.
    std::string BuildRequest() const;
};

}  // namespace Lumo
