/*
 * Builds the complete HTTP request for a crash report as one string. BuildRequest puts the body
 * together first, since the header has to state its length, and then sets the header lines before
 * it. AppendPart writes each text field, the extra ones before the fixed ones, and an attachment
 * follows as the last part.
 */
#include "app/CrashUpload.h"

#include <utility>
#include <vector>

namespace Lumo {

namespace {

void AppendPart(std::string& body, const std::string& name, const std::string& value)
{
    body += std::string("--") + CrashUpload::kBoundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + name + "\"\r\n";
    body += "\r\n";
    body += value + "\r\n";
}

}  // namespace

std::string CrashUpload::BuildRequest() const
{
    std::string body;
    for (const auto& field : extraFields)
        AppendPart(body, field.first, field.second);
    const std::pair<const char*, const std::string*> fields[] = {
        {"prod", &productName}, {"version", &productVersion}, {"usertext", &userText},
        {"errortitle", &title}, {"errortext", &report},
    };
    for (const auto& field : fields)
        AppendPart(body, field.first, *field.second);
    if (attach) {
        body += std::string("--") + kBoundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"demofile\"; filename=\"nimbal.dmo\"\r\n";
        body += "Content-Type: application/octet-stream\r\n";
        body += "\r\n";
        body += attachment + "\r\n";
    }
    // The two dashes after the boundary mark the end of the form; with no parts this line would be
    // the whole body.
    body += std::string("--") + kBoundary + "--\r\n";

    std::string request = "POST /plenary_error.php HTTP/1.1\r\n";
    request += std::string("Content-Type: multipart/form-data; boundary=") + kBoundary + "\r\n";
    request += "User-Agent: Mozilla/4.0 (compatible; nimbal)\r\n";
    request += "Host: " + submitHost + "\r\n";
    // Counts the bytes of the body alone, so nothing may be added to it after this.
    request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    request += "Connection: close\r\n";
    request += "\r\n";
    return request + body;
}

}  // namespace Lumo
