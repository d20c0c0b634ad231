#pragma once
#include <string>
#include <vector>

// A name and a list of texts, e.g. the objects that get no material.
struct NamedStringList {
    std::string name;
    std::vector<std::string> texts;

    void Add(const char* text) { texts.emplace_back(text); }
    void Clear()
    {
        name.clear();
        texts.clear();
    }
};
