#include "contacts/sync_resolve.h"

#include <stdexcept>

#include "contacts/card_writers.h"
#include "contacts/sync_base.h"
#include "contacts/sync_mapping.h"
#include "contacts/sync_vcard_text.h"
#include "platform/files/files.h"

namespace wren::contacts {

ResolveOutcome resolveConflict(const std::string& cardFile, const std::string& a,
                               const std::string& b, Prefer prefer) {
  const std::string ours = readWholeFile(a);
  const std::string theirs = readWholeFile(b);
  const RawCard rawOurs = readRawCard(ours);
  const RawCard rawTheirs = readRawCard(theirs);
  if (!rawOurs.fault.empty()) throw std::runtime_error(a + ": " + rawOurs.fault);
  if (!rawTheirs.fault.empty()) throw std::runtime_error(b + ": " + rawTheirs.fault);
  const std::string& uid = rawTheirs.uid;
  // The version both came from: the one the vdir held before this program last wrote it,
  // else the last one synced; none for a card new on both sides.
  std::string ancestor;
  for (const BaseEntry& e : readBase(cardFile)) {
    if (e.uid != uid) continue;
    ancestor = e.origin.empty() ? e.vcard : e.origin;
  }
  SyncMapping mapping;
  bool cut = false;
  const SyncFields base =
      ancestor.empty() ? emptyFields() : fieldsOf(mapping.imported(ancestor, uid, cut));
  const SyncFields mine = fieldsOf(mapping.imported(ours, uid, cut));
  const SyncFields other = fieldsOf(mapping.imported(theirs, uid, cut));
  FieldMerge m = mergeFields(base, mine, other, prefer);
  m.merged.uid = uid;
  ResolveOutcome out;
  for (const int f : m.conflicts)
    out.conflicts += (out.conflicts.empty() ? "" : ", ") + std::string(syncFieldName(f));
  // The server's version is the one patched: what the phone keeps beside the card's fields
  // (its photo, its own properties) stays as it sent it.
  bool fitted = true;
  const std::string before = mapping.exported(stateOf(other, fitted));
  const CardState mergedState = stateOf(m.merged, fitted);
  out.name = fieldText(mergedState.card, CardField::name);
  const std::string after = mapping.exported(mergedState);
  const std::string merged = patchedCard(theirs, before, after);
  writeWholeFile(a, merged);
  writeWholeFile(b, merged);
  return out;
}

}  // namespace wren::contacts
