#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <array>
#include <iterator>
#include <list>
#include <optional>
#include <unordered_map>
#include <vector>

#include "evaluator/evaluator.h"

namespace telvaro {

// One variable. Only the store changes it: an assignment gives it its value.
class Variable {
 public:
  Variable(QString name, double value) : name_(std::move(name)), value_(value) {}
  const QString& Name() const { return name_; }
  double Value() const { return value_; }

 private:
  friend class VariableStore;
  QString name_;
  double value_;
};

// The ordered list of the variables of a run. Declarations append; an
// assignment moves the variable to the end. Lookups are hashed, and a
// statement may keep a handle to its variable and a formula the cells of
// its variables, so that loops stay fast.
class VariableStore final : public VariableCells {
  static constexpr int kLongestLookup = 80;
  struct Entry;
  using EntryIt = std::list<Entry>::iterator;

 public:
  // A remembered variable; valid while no declaration or clearing happened.
  struct Handle {
    EntryIt entry{};
    quint64 generation = ~quint64(0);
  };

  void Clear();
  // Exact, case-sensitive lookup.
  const Variable* FindVariable(const QString& name) const;
  // Appends a new record; the caller has checked the name.
  void Declare(const QString& name);
  // Replaces the record named exactly `name` by one with `value` at the end
  // of the list. Returns false when no record has that name.
  bool Assign(const QString& name, double value);
  Handle Find(const QString& name) const;
  bool Valid(const Handle& h) const { return h.generation == generation_; }
  void Assign(const Handle& h, double value) {
    // A loop mostly assigns the variable it assigned last, which stays where
    // it is at the end of the list, and whose name no other shares its
    // cell: it is set in line, without moving anything.
    if (std::next(h.entry) == records_.end() && h.entry->cell->members.size() == 1) {
      h.entry->record.value_ = value;
      h.entry->order = nextOrder_++;
      h.entry->cell->value = value;
      return;
    }
    AssignAt(h.entry, value);
  }
  // Records in list order.
  std::vector<const Variable*> InOrder() const;
  std::size_t Size() const { return records_.size(); }

  std::optional<double> FindUpper(QStringView upperName) const override;
  const double* FindUpperCell(QStringView upperName) const override;

 private:
  struct UpperCell {
    double value = 0;
    std::vector<EntryIt> members;
  };
  struct Entry {
    Variable record;
    quint64 order;  // larger is later in the list
    UpperCell* cell;
  };
  struct ViewHash {
    using is_transparent = void;
    size_t operator()(QStringView s) const { return qHash(s); }
  };
  struct ViewEq {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const { return a == b; }
  };

  void AssignAt(EntryIt entry, double value);
  static void RefreshCell(UpperCell& cell);

  std::list<Entry> records_;
  std::unordered_map<QString, EntryIt, ViewHash, ViewEq> byName_;
  // Upper-cased name -> the records with it; nodes never move.
  std::unordered_map<QString, UpperCell, ViewHash, ViewEq> cells_;
  // How many cells have a name of each length a formula can look up, so
  // that the lookups for every suffix of a long word are mostly free.
  std::array<int, kLongestLookup + 1> cellsOfLength_{};
  quint64 nextOrder_ = 0;
  quint64 generation_ = 0;
};

// ASCII letters a-z upper-cased; every other character kept.
QString UpperAscii(QStringView s);

}  // namespace telvaro
