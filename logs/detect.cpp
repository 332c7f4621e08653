// Which reader a file goes to.
#include "logs/logtext.h"

#include <algorithm>
#include <cstdlib>

namespace logs {

using namespace detail;

LogImport ParseLog(std::string_view bytes, LogFormat format, const ParseStep& step)
{
    switch (format) {
    case LogFormat::Adi: return ParseAdi(bytes, step);
    case LogFormat::Adx: return ParseAdx(bytes, step);
    case LogFormat::Cabrillo: return ParseCabrillo(bytes, step);
    case LogFormat::Edi: return ParseEdi(bytes, step);
    }
    return {};
}

LogFormat DetectFormat(std::string_view bytes, std::string_view fileName)
{
    std::string_view start = bytes.substr(0, 4096);
    if (start.substr(0, 3) == "\xEF\xBB\xBF")
        start.remove_prefix(3);
    start = Trim(start);
    if (StartsNoCase(start, "[REG1TEST"))
        return LogFormat::Edi;
    if (StartsNoCase(start, "START-OF-LOG"))
        return LogFormat::Cabrillo;
    const std::string lowerName = Lower(fileName);
    if (lowerName.size() >= 4 && lowerName.compare(lowerName.size() - 4, 4, ".adx") == 0)
        return LogFormat::Adx;
    if (StartsNoCase(start, "<?xml") || StartsNoCase(start, "<ADX"))
        return LogFormat::Adx;
    if (lowerName.size() >= 4 && lowerName.compare(lowerName.size() - 4, 4, ".adi") == 0)
        return LogFormat::Adi;
    if (Upper(start).find("<EOH>") != std::string::npos || Upper(start).find("<EOR>") != std::string::npos ||
        Upper(start).find("<CALL:") != std::string::npos)
        return LogFormat::Adi;
    throw LogError(1, "not an ADIF, Cabrillo or EDI log");
}
}  // namespace logs
