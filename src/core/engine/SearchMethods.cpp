#include "engine/SearchMethods.h"

#include "shell/Diverse.h"

namespace ts {

std::string TMethodSet::ToText() const
{
    std::string text;
    for (int method = kFirstMethod; method <= kLastMethod; ++method)
        if (Contains(method))
            text += "[" + std::to_string(method) + "]";
    return text;
}

TMethodSet TMethodSet::FromText(std::string_view text)
{
    TMethodSet set;
    for (int method = kFirstMethod; method <= kLastMethod; ++method)
        if (text.find("[" + std::to_string(method) + "]") != std::string_view::npos)
            set.Include(method);
    return set;
}

std::string_view FileExtension(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

std::string_view FileStem(std::string_view name)
{
    return name.substr(0, name.size() - FileExtension(name).size());
}

bool IsMusicFileName(std::string_view name)
{
    const std::string ext = AsciiUpper(FileExtension(name));
    return ext == ".MP3" || ext == ".WMA" || ext == ".OGG";
}

} // namespace ts
