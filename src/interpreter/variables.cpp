/*
 * Keeps a run's variables in one list ordered by latest declaration or assignment, with two hash
 * indexes: exact names lead to list entries, upper-cased names to cells holding the value a
 * formula sees. Declare enters a variable in all three; an assignment moves its entry to the end
 * and updates its cell. Declaring or clearing raises the generation, so handles taken earlier no
 * longer count as valid.
 */
#include "interpreter/variables.h"

namespace telvaro {

QString UpperAscii(QStringView s) {
  QString out(s.size(), Qt::Uninitialized);
  QChar* d = out.data();
  for (QChar c : s) *d++ = (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 32) : c;
  return out;
}

void VariableStore::Clear() {
  records_.clear();
  byName_.clear();
  cells_.clear();
  cellsOfLength_.fill(0);
  ++generation_;
  NamesChanged();
}

const Variable* VariableStore::FindVariable(const QString& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : &it->second->record;
}

void VariableStore::Declare(const QString& name) {
  QString upper = UpperAscii(name);
  auto cellIt = cells_.find(upper);
  if (cellIt == cells_.end()) {
    cellIt = cells_.emplace(upper, UpperCell{}).first;
    // Longer names still get a cell but go uncounted: the array ends at kLongestLookup, and
    // FindUpperCell refuses such lengths.
    if (upper.size() <= kLongestLookup) ++cellsOfLength_[std::size_t(upper.size())];
  }
  UpperCell* cell = &cellIt->second;
  records_.push_back(Entry{Variable(name, 0.0), nextOrder_++, cell});
  auto it = std::prev(records_.end());
  byName_.emplace(name, it);
  cell->members.push_back(it);
  RefreshCell(*cell);
  ++generation_;
  NamesChanged();
}

bool VariableStore::Assign(const QString& name, double value) {
  auto it = byName_.find(name);
  if (it == byName_.end()) return false;
  AssignAt(it->second, value);
  return true;
}

VariableStore::Handle VariableStore::Find(const QString& name) const {
  auto it = byName_.find(name);
  if (it == byName_.end()) return {};
  return Handle{it->second, generation_};
}

void VariableStore::AssignAt(EntryIt entry, double value) {
  // An assignment moves the variable to the end of the list.
  entry->record.value_ = value;
  entry->order = nextOrder_++;
  // Splicing relinks the node without copying it, so the iterators in byName_, the cell and
  // handles stay valid and the generation need not change.
  records_.splice(records_.end(), records_, entry);
  UpperCell& cell = *entry->cell;
  // A name that no other differs from in letter case alone has its cell
  // to itself.
  if (cell.members.size() == 1)
    cell.value = value;
  else
    RefreshCell(cell);
}

void VariableStore::RefreshCell(UpperCell& cell) {
  // Names that differ only in letter case share a cell; a formula sees the
  // first of them in list order.
  const Entry* first = nullptr;
  // With a at order 0 and A at order 1 the cell shows a; assigning a gives it order 2, and the
  // cell then shows A's value.
  for (EntryIt m : cell.members)
    if (!first || m->order < first->order) first = &*m;
  cell.value = first ? first->record.Value() : 0.0;
}

std::vector<const Variable*> VariableStore::InOrder() const {
  std::vector<const Variable*> out;
  out.reserve(records_.size());
  for (const Entry& e : records_) out.push_back(&e.record);
  return out;
}

std::optional<double> VariableStore::FindUpper(QStringView upperName) const {
  const double* cell = FindUpperCell(upperName);
  if (!cell) return std::nullopt;
  return *cell;
}

const double* VariableStore::FindUpperCell(QStringView upperName) const {
  // The length test must come first, as it keeps the array index in range.
  if (upperName.size() > kLongestLookup || cellsOfLength_[std::size_t(upperName.size())] == 0) return nullptr;
  auto it = cells_.find(upperName);
  if (it == cells_.end() || it->second.members.empty()) return nullptr;
  return &it->second.value;
}

}  // namespace telvaro
