// batch/report.cpp - JSON text by hand: a few members, no nesting beyond
// two levels, and no library for the product to carry.
#include "batch/report.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// The length of the valid UTF-8 sequence starting `text`, or 0 for none
// (overlong forms, surrogates and code points past U+10FFFF are not valid).
size_t Utf8Length(std::string_view text) {
  // Reads the first byte unchecked, so `text` must not be empty.
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  size_t length = 0;
  uint32_t lowest = 0;
  // C0 and C1 could only start overlong forms, and F5 and above only code points past U+10FFFF, so
  // neither is taken as a lead byte.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, lowest = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  // The shift leaves the lead's payload bits: 5, 4 or 3 of them for lengths 2, 3 and 4. E2 82 AC
  // starts as 0x2, becomes 0x82, then 0x20AC.
  uint32_t code = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(i) & 0x3F);
  }
  // Catches what the lead byte alone lets through: E0 80 80 (below 0x800), ED A0 80 (the surrogate
  // D800) and F4 90 80 80 (0x110000).
  if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// Adds no comma; callers put the separators between members.
void AppendMember(std::string& json, std::string_view name, uint64_t value) {
  json += JsonString(name);
  json += ':';
  json += std::to_string(value);
}

// The order decides when both flags are set: converted wins. With neither set the input counts as
// failed.
std::string_view Status(const FileResult& result) {
  if (result.converted) return "converted";
  if (result.skipped) return "skipped";
  return "failed";
}

std::string Message(std::string_view severity, std::string_view file, const Place& place,
                    const std::string& message, uint64_t count) {
  std::string json = "{\"severity\":" + JsonString(severity) + ",\"file\":" + JsonString(file) + ',';
  AppendMember(json, "line", place.line);
  json += ',';
  AppendMember(json, "column", place.column);
  json += ",\"message\":" + JsonString(message) + ',';
  AppendMember(json, "count", count);
  return json + '}';
}

}  // namespace

std::string JsonString(std::string_view text) {
  std::string json = "\"";
  for (size_t i = 0; i < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte == '"' || byte == '\\') {
      json += '\\';
      json += static_cast<char>(byte);
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      json += escaped;
    } else if (byte < 0x80) {
      json += static_cast<char>(byte);
    } else if (const size_t length = Utf8Length(text.substr(i))) {
      // The sequence is copied whole and `i` moved past it, so the increment at the end of the
      // loop must be skipped.
      json.append(text.substr(i, length));
      i += length;
      continue;
    } else {
      // Only one byte is passed over, so each bad byte gets its own replacement: a text ending in
      // a cut-off E2 82 yields two.
      json += "\xEF\xBF\xBD";  // U+FFFD, the replacement character
    }
    ++i;
  }
  return json + '"';
}

namespace {

// One line; `outputs` is the JSON array's inside, `reason` said only for a
// skipped input.
std::string Line(std::string_view input, std::string_view outputs, const FileResult& result,
                 std::string_view reason, double seconds, uint64_t bytesIn) {
  std::string json = "{\"input\":" + JsonString(input) + ",\"outputs\":[";
  // Goes in as it stands, so the names must already be quoted, escaped and separated by commas.
  json += outputs;
  json += "],\"status\":" + JsonString(Status(result));
  if (result.skipped) json += ",\"reason\":" + JsonString(reason);
  json += ",\"counts\":{";
  AppendMember(json, "vertices", result.vertices);
  json += ',';
  AppendMember(json, "normals", result.normals);
  json += ',';
  AppendMember(json, "texture_coordinates", result.textureCoordinates);
  json += ',';
  AppendMember(json, "faces", result.faces);
  json += ',';
  AppendMember(json, "lines", result.lines);
  json += ',';
  AppendMember(json, "points", result.points);
  json += ',';
  AppendMember(json, "materials", result.materials);
  json += ',';
  AppendMember(json, "textures", result.textures);
  json += "},\"messages\":[";
  // Empty until something has been written, so the error gets a comma before it only when warnings
  // came first.
  const char* separator = "";
  for (const Warning& warning : result.warnings) {
    json += separator;
    json += Message("warning", input, warning.first, warning.message, warning.count);
    separator = ",";
  }
  if (result.error) {
    json += separator;
    // An error names its own file, which may differ from the input; the warnings above are all put
    // down to the input.
    json += Message("error", result.error->file, result.error->place, result.error->message, 1);
  }
  char time[32];
  std::snprintf(time, sizeof time, "%.6f", seconds);
  json += "],\"seconds\":";
  json += time;
  json += ',';
  AppendMember(json, "bytes_in", bytesIn);
  json += ',';
  // Zero unless converted, to agree with the empty "outputs" list; the counts above are given
  // whatever the status.
  AppendMember(json, "bytes_out", result.converted ? result.bytesWritten : 0);
  return json + "}\n";
}

}  // namespace

// The main output comes first, then the material file, the buffer and the images. The reason is
// passed every time, but Line uses it only for a skipped result.
std::string ReportLine(const Job& job, const FileResult& result, double seconds, uint64_t bytesIn) {
  const std::string input = job.input.InputName();
  std::string outputs;
  if (result.converted) {
    outputs = JsonString(job.output.OutputName());
    if (!result.materialFile.empty()) outputs += ',' + JsonString(result.materialFile);
    if (!result.bufferFile.empty()) outputs += ',' + JsonString(result.bufferFile);
    for (const std::string& image : result.imageFiles) outputs += ',' + JsonString(image);
  }
  return Line(input, outputs, result, "the output is newer than the input", seconds, bytesIn);
}

// Goes through Line with an otherwise untouched result, so these lines have the same members as
// those of real jobs.
std::string NotInventorLine(const NotInventor& file) {
  FileResult passedOver;
  passedOver.skipped = true;
  return Line(file.path, "", passedOver, file.reason, 0, 0);
}

std::variant<std::unique_ptr<ReportFile>, std::string> ReportFile::Open(const Endpoint& name) {
  if (name.standard()) return std::make_unique<ReportFile>(STDOUT_FILENO);
  // O_CLOEXEC keeps the descriptor from programs this process may start, and O_NOCTTY keeps a
  // terminal named here from becoming the controlling one.
  const int fd = open(name.path().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return std::string(std::strerror(errno));
  return std::make_unique<ReportFile>(fd);
}

ReportFile::~ReportFile() {
  // Standard output is used but not owned, so descriptors 0 to 2 are left open.
  if (fd_ > STDERR_FILENO) close(fd_);
}

void ReportFile::Write(std::string_view line) {
  // Held for the whole loop, since write may take only part of a line and another thread's line
  // could otherwise land in the middle.
  std::lock_guard lock(mutex_);
  // The first failure is kept for good: later calls find error_ set and write nothing, so no line
  // follows one that was cut short.
  while (!line.empty() && error_ == 0) {
    const ssize_t count = write(fd_, line.data(), line.size());
    if (count >= 0) {
      line.remove_prefix(static_cast<size_t>(count));
    } else if (errno != EINTR) {
      error_ = errno;
    }
  }
}
