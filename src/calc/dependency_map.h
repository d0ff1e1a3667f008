// The dependencies between the targets of a loaded algorithm: for every name (a field reference
// "m" + _ID, a named variable, a page rule) the targets to recompute when it changes.
//
// Names compare without regard to case (Windows-1250 table); each dependant list holds a name
// once. Names are kept as small integers so that ordering and cycle search run in time linear
// in the names and edges involved (the ordering with a heap: n log n).
//
// References of a formula come from two places, and both are added: the formula text, cut into
// tokens at blanks, parentheses, the four arithmetic operators, the comparison operators and the
// comma (ExtractReferences), and the variables of the compiled tree, which also finds references
// the text cut misses ("m1>0&&m2>0" gives the token "0&&m2").
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zeno::calc {

class FunctionDispatcher;

// The references in a formula's text, lower-cased, in order of appearance, duplicates kept.
// String literals are left out, and so are numbers, "true", "false", the operators and the
// registered function names; "self" always counts.
std::vector<std::string> ExtractReferences(std::string_view formula,
                                           const FunctionDispatcher& functions);

class DependencyMap;
class TKif;

// Makes `target` a dependant of every reference of its formulas: the text references and the
// variables of the compiled trees (null trees are skipped).
void AddFormulaReferences(DependencyMap& map, std::string_view target,
                          std::span<const std::string> formulas, std::span<const TKif* const> trees,
                          const FunctionDispatcher& functions);

class DependencyMap {
  public:
    using Id = int;

    void Clear();
    // The id of a name, entered when new.
    Id Intern(std::string_view name);
    // The id of a name, or -1.
    Id Find(std::string_view name) const;
    const std::string& Name(Id id) const { return names_[static_cast<std::size_t>(id)]; }
    int Size() const { return static_cast<int>(names_.size()); }

    // `dependant` is recomputed when `source` changes (entered once).
    void AddDependant(std::string_view source, std::string_view dependant);
    const std::vector<Id>& Dependants(Id id) const {
        return dependants_[static_cast<std::size_t>(id)];
    }

    // The groups of names that depend on each other (a name that depends on itself is a group
    // of one), each in order of entry.
    std::vector<std::vector<Id>> Cycles() const;

    // The computing order of a set of names: with `withDependants`, the start names and all
    // their transitive dependants (depth first, each once), otherwise the start names alone.
    // A name comes after every name of the set it depends on. Among the names ready to be
    // placed the one met first in the collected list is placed last-to-first, which is the
    // choice of the cyclic scan this replaces. With a cycle in the set, the names that depend on
    // no cycle are still ordered and `cycle` is set.
    struct Ordered {
        std::vector<Id> order;
        bool cycle = false;
    };
    Ordered Order(std::span<const Id> start, bool withDependants) const;

  private:
    std::vector<std::string> names_;  // lower-cased
    std::unordered_map<std::string, Id> ids_;
    std::vector<std::vector<Id>> dependants_;
    std::unordered_set<unsigned long long> edges_;
};

}  // namespace zeno::calc
