#pragma once
// What the harnesses share. Each harness is one libFuzzer entry point over one reader of
// outside input; a harness never lets an exception out (refusing bad input with an
// exception is the readers' contract, a crash, hang or sanitizer report is a finding).
#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace Fuzz {
// The Russian locale the program runs in (decimal comma, dd.MM.yyyy); once per process.
void Init();
// A file named name in a scratch folder of the process, holding exactly the bytes.
QString WriteScratch(const uint8_t* data, size_t size, const QString& name);
// The scratch folder, ending in "/".
QString ScratchFolder();
// The bytes as text, as the program reads typed or file text (UTF-8, invalid bytes replaced).
QString Text(const uint8_t* data, size_t size);
} // namespace Fuzz
