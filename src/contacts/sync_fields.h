// A card as sync compares it: the card's eight fields, the text of its note and each kind of
// labelled line on its own, so that changes on the two sides to different parts of one card
// are both kept. Values are code page 437, as the card file holds them.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "cardfile/card_record.h"

namespace wren::contacts {

// A card with the text of its note file; the record's noteFile is not part of it.
struct CardState {
  CardRecord card;
  std::string noteText;
};

// Name, address, city, state, zip, phone1, phone2, note line, the note's text, then one per
// label of the note's labelled lines (all lines of a label as one value).
inline constexpr int cardFieldsCompared = 8;
int syncFieldCount();
// "Name", "Phone 1", "Note", "E-mail", ...: what a plan line and a conflict line call it.
std::string_view syncFieldName(int field);

struct SyncFields {
  std::vector<std::string> values;
  // The card's identity, from its "UID: " line; never merged, never compared.
  std::string uid;

  // Whether every field but the identity is the same.
  bool sameAs(const SyncFields& other) const { return values == other.values; }
};

// The line that carries a card's identity in its note: "UID: <value>".
inline constexpr std::string_view uidPrefix = "UID: ";

SyncFields fieldsOf(const CardState& state);
SyncFields emptyFields();
// The card the fields make, its note laid out as the notepad keeps it; fitted false when
// some of the note found no room.
CardState stateOf(const SyncFields& fields, bool& fitted);

enum class Prefer { neither, wrenfold, vdir };

struct FieldMerge {
  SyncFields merged;
  // The fields whose two changes differed; a conflict's other value went into the note
  // unless a side was preferred.
  std::vector<int> conflicts;
};

// Field by field: a field changed on one side since the base takes that side's value; one
// changed on both to different values is a conflict, which keeps the card's value and puts
// the vdir's into the note as "Phone 1 (on the phone): ..." (or takes the preferred side's).
FieldMerge mergeFields(const SyncFields& base, const SyncFields& card, const SyncFields& vdir,
                       Prefer prefer);

// The names of the fields that differ, joined by ", ".
std::string changedFieldNames(const SyncFields& from, const SyncFields& to);

}  // namespace wren::contacts
