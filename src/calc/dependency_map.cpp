/*
 * Turns formulas into a graph of the names to recompute when another name changes, and answers
 * cycle and ordering questions on it. AddFormulaReferences adds edges from each reference of a
 * target's formulas to that target, using the text tokens from ExtractReferences and the variables
 * of the compiled trees. DependencyMap interns names, lower-cased, as dense ids that index
 * parallel name and dependant vectors, and a set of packed id pairs drops repeated edges. Cycles
 * runs Tarjan's algorithm with an explicit stack, and Order sorts a collected set with Kahn's
 * algorithm on a min-heap.
 */
#include "calc/dependency_map.h"

#include <algorithm>
#include <array>
#include <functional>
#include <queue>
#include <utility>

#include "calc/expression_normaliser.h"
#include "calc/expression_tree.h"
#include "calc/function_dispatcher.h"
#include "platform/num_text.h"
#include "platform/text_codec.h"

namespace zeno::calc {
namespace {

// Comparison operators and the comma, longest first.
constexpr std::array<std::string_view, 9> kSetApart{
    "<=>", "=>", "<>", "<=", ">=", "=", ">", "<", ","};

// Only digits, '-' and '.' may appear, so a token such as "1e5" stays a reference even if
// parseNumber could read it.
bool isNumberToken(std::string_view token) {
    if (token.find_first_not_of("0123456789-.") != std::string_view::npos) return false;
    return num::parseNumber(token).has_value();
}

// The list is matched against the lower-cased token, so word operators count in any case; the
// accented one goes through W to match the encoded bytes.
bool isOperatorToken(std::string_view token) {
    static const std::array<std::string, 15> operators{"=",    "<>",  "<=",          ">=", "<",
                                                       ">",    "*",   "+",           "-",  "/",
                                                       "vagy", "xor", text::W("és"), "=>", "<=>"};
    return std::find(operators.begin(), operators.end(), token) != operators.end();
}

}  // namespace

std::vector<std::string> ExtractReferences(std::string_view formula,
                                           const FunctionDispatcher& functions) {
    // String literals out, the comparison operators and the comma apart.
    std::string spaced;
    spaced.reserve(formula.size() * 2);
    for (std::size_t i = 0; i < formula.size();) {
        // A whole quoted literal becomes one blank, so nothing inside it is tokenised and it still
        // separates its neighbours.
        if (IsQuote(formula[i])) {
            i += QuotedRunLength(formula, i);
            spaced += ' ';
            continue;
        }
        // The first match in kSetApart wins, which is why the longer operators come first: at
        // "a<=b" this finds "<=" and gives "a <= b", not "a < =b".
        const auto op = std::find_if(
            kSetApart.begin(), kSetApart.end(),
            [&](std::string_view candidate) { return formula.substr(i).starts_with(candidate); });
        if (op != kSetApart.end()) {
            spaced += ' ';
            spaced += *op;
            spaced += ' ';
            i += op->size();
            continue;
        }
        spaced += formula[i++];
    }
    std::vector<std::string> references;
    std::string token;
    // Classifies and empties the pending token. "self" is tested first, so it counts even if a
    // function of that name is registered.
    const auto finish = [&] {
        if (token.empty()) return;
        const std::string lower = text::toLower(token);
        token.clear();
        const bool reference =
            lower == "self" ||
            !(lower == "," || lower == "true" || lower == "false" || lower == "(" || lower == ")" ||
              isNumberToken(lower) || isOperatorToken(lower) || functions.IsFunctionName(lower));
        if (reference) references.push_back(lower);
    };
    for (const char c : spaced) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            finish();
        } else if (std::string_view("()*+-/").find(c) != std::string_view::npos) {
            finish();
            token = c;
            finish();
        } else {
            token += c;
        }
    }
    finish();
    return references;
}

void AddFormulaReferences(DependencyMap& map, std::string_view target,
                          std::span<const std::string> formulas, std::span<const TKif* const> trees,
                          const FunctionDispatcher& functions) {
    // Interning first gives a target without references an id too, so it still takes part in Size
    // and Order.
    map.Intern(target);
    for (const std::string& formula : formulas) {
        for (const std::string& reference : ExtractReferences(formula, functions))
            map.AddDependant(reference, target);
    }
    std::vector<std::string> names;
    for (const TKif* tree : trees) {
        if (tree != nullptr) tree->CollectVariables(names);
    }
    for (const std::string& name : names) map.AddDependant(name, target);
}

void DependencyMap::Clear() {
    names_.clear();
    ids_.clear();
    dependants_.clear();
    edges_.clear();
}

DependencyMap::Id DependencyMap::Intern(std::string_view name) {
    std::string key = text::toLower(name);
    // A new name gets the next id, names_.size(), and both vectors grow by one, which keeps the
    // ids at 0 to Size()-1 in order of entry.
    const auto [found, inserted] = ids_.try_emplace(key, static_cast<Id>(names_.size()));
    if (inserted) {
        names_.push_back(std::move(key));
        dependants_.emplace_back();
    }
    return found->second;
}

DependencyMap::Id DependencyMap::Find(std::string_view name) const {
    const auto found = ids_.find(text::toLower(name));
    return found == ids_.end() ? -1 : found->second;
}

void DependencyMap::AddDependant(std::string_view source, std::string_view dependant) {
    const Id from = Intern(source);
    const Id to = Intern(dependant);
    // The source id fills the high 32 bits and the dependant id the low 32; from 2 and to 5 give
    // 0x0000000200000005. Only a first insert extends the dependant list.
    const unsigned long long edge =
        (static_cast<unsigned long long>(from) << 32) | static_cast<unsigned>(to);
    if (edges_.insert(edge).second) dependants_[static_cast<std::size_t>(from)].push_back(to);
}

std::vector<std::vector<DependencyMap::Id>> DependencyMap::Cycles() const {
    // Tarjan's strongly connected components, without recursion.
    const std::size_t n = names_.size();
    std::vector<int> index(n, -1);
    std::vector<int> low(n, 0);
    std::vector<char> onStack(n, 0);
    std::vector<Id> stack;
    std::vector<std::pair<Id, std::size_t>> work;  // (name, next dependant to visit)
    std::vector<std::vector<Id>> cycles;
    int counter = 0;
    for (Id root = 0; root < static_cast<Id>(n); ++root) {
        if (index[static_cast<std::size_t>(root)] >= 0) continue;
        work.emplace_back(root, 0);
        while (!work.empty()) {
            // The binding refers into work, so after any emplace_back the loop restarts at
            // continue instead of using it again.
            auto& [v, next] = work.back();
            const auto vi = static_cast<std::size_t>(v);
            if (next == 0 && index[vi] < 0) {
                index[vi] = low[vi] = counter++;
                stack.push_back(v);
                onStack[vi] = 1;
            }
            const auto& deps = dependants_[vi];
            if (next < deps.size()) {
                const Id w = deps[next++];
                const auto wi = static_cast<std::size_t>(w);
                // An unvisited dependant is descended into, and one still on the stack is a back
                // edge that lowers low to its index. One already in a finished component is
                // ignored.
                if (index[wi] < 0) {
                    work.emplace_back(w, 0);
                } else if (onStack[wi]) {
                    low[vi] = std::min(low[vi], index[wi]);
                }
                continue;
            }
            if (low[vi] == index[vi]) {
                std::vector<Id> component;
                Id w = -1;
                do {
                    w = stack.back();
                    stack.pop_back();
                    onStack[static_cast<std::size_t>(w)] = 0;
                    component.push_back(w);
                } while (w != v);
                // A lone name is reported only if it lists itself as its own dependant.
                const bool selfLoop = std::find(deps.begin(), deps.end(), v) != deps.end();
                if (component.size() > 1 || selfLoop) {
                    // Ids rise in order of entry, so sorting puts each group in that order; the
                    // final sort then orders the groups themselves.
                    std::sort(component.begin(), component.end());
                    cycles.push_back(std::move(component));
                }
            }
            // low is read before pop_back invalidates the binding. Passing it up is the recursive
            // min of parent and child, and it leaves the parent unchanged when the child closed
            // its own component.
            const int finishedLow = low[vi];
            work.pop_back();
            if (!work.empty()) {
                const auto parent = static_cast<std::size_t>(work.back().first);
                low[parent] = std::min(low[parent], finishedLow);
            }
        }
    }
    std::sort(cycles.begin(), cycles.end());
    return cycles;
}

DependencyMap::Ordered DependencyMap::Order(std::span<const Id> start, bool withDependants) const {
    // The names of the set, each once.
    std::vector<Id> list;
    std::unordered_map<Id, int> position;
    const auto enter = [&](Id id) {
        // enter returns false for a name already collected; position maps each id to its index in
        // list.
        if (!position.try_emplace(id, static_cast<int>(list.size())).second) return false;
        list.push_back(id);
        return true;
    };
    if (withDependants) {
        std::vector<std::pair<Id, std::size_t>> work;  // depth first, each name once
        for (const Id root : start) {
            if (!enter(root)) continue;
            work.emplace_back(root, 0);
            while (!work.empty()) {
                auto& [v, next] = work.back();
                const auto& deps = dependants_[static_cast<std::size_t>(v)];
                if (next == deps.size()) {
                    work.pop_back();
                    continue;
                }
                const Id w = deps[next++];
                if (enter(w)) work.emplace_back(w, 0);
            }
        }
    } else {
        for (const Id id : start) enter(id);
    }

    // A name is ready when none of its dependants in the set is still unplaced; ready names are
    // taken smallest position first and placed in front of those taken before.
    const std::size_t n = list.size();
    std::vector<int> waiting(n, 0);
    // waiting[i] counts the dependants of list[i] inside the set. A name listing itself waits on
    // itself and is never placed.
    std::vector<std::vector<int>> dependsOn(n);  // positions that list this one as dependant
    for (std::size_t i = 0; i < n; ++i) {
        for (const Id dependant : dependants_[static_cast<std::size_t>(list[i])]) {
            const auto found = position.find(dependant);
            if (found == position.end()) continue;
            ++waiting[i];
            dependsOn[static_cast<std::size_t>(found->second)].push_back(static_cast<int>(i));
        }
    }
    std::priority_queue<int, std::vector<int>, std::greater<>> ready;
    for (std::size_t i = 0; i < n; ++i) {
        if (waiting[i] == 0) ready.push(static_cast<int>(i));
    }
    Ordered result;
    result.order.reserve(n);
    // Example: b is a dependant of a and list is [a, b]. b waits on nothing and is taken first,
    // which frees a; this gives [b, a], reversed to [a, b].
    while (!ready.empty()) {
        const int taken = ready.top();
        ready.pop();
        result.order.push_back(list[static_cast<std::size_t>(taken)]);
        for (const int before : dependsOn[static_cast<std::size_t>(taken)]) {
            if (--waiting[static_cast<std::size_t>(before)] == 0) ready.push(before);
        }
    }
    std::reverse(result.order.begin(), result.order.end());
    // A name whose dependant is never placed never becomes ready, and neither does any cycle
    // member; any such shortfall sets cycle.
    result.cycle = result.order.size() != n;
    return result;
}

}  // namespace zeno::calc
