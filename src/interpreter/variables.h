#pragma once

#include <QHash>
#include <QString>

#include <list>
#include <optional>
#include <vector>

#include "evaluator/evaluator.h"

namespace telvaro {

// One variable. Its fields never change: an assignment replaces the record.
class TVars {
 public:
  TVars(QString parentName, QString name, double value)
      : parentName_(std::move(parentName)), name_(std::move(name)), value_(value) {}
  const QString& ParentName() const { return parentName_; }
  const QString& Name() const { return name_; }
  double value() const { return value_; }

 private:
  QString parentName_;
  QString name_;
  double value_;
};

// The ordered list of the variables of a run. Declarations append; an
// assignment moves the variable to the end. Lookups are hashed so that a
// program with many variables stays fast.
class VariableStore : public VariableLookup {
 public:
  void Clear();
  // Exact, case-sensitive lookup.
  const TVars* FindVariable(const QString& name) const;
  // Appends a new record; the caller has checked the name.
  void Declare(const QString& name);
  // Replaces the record named exactly `name` by one with `value` at the end
  // of the list. Returns false when no record has that name.
  bool Assign(const QString& name, double value);
  // Records in list order.
  std::vector<const TVars*> InOrder() const;
  std::size_t Size() const { return records_.size(); }

  std::optional<double> FindUpper(QStringView upperName) const override;

 private:
  struct Entry {
    TVars record;
    quint64 order;  // position in the list: larger is later
  };
  void RefreshUpper(const QString& upper);

  std::list<Entry> records_;
  QHash<QString, std::list<Entry>::iterator> byName_;
  // Upper-cased name -> value of the first record in list order with it.
  QHash<QString, double> byUpper_;
  quint64 nextOrder_ = 0;
};

QString UpperAscii(QStringView s);

}  // namespace telvaro
