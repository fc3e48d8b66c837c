/*
 * Converts one card between vCard text and the card file's form. Reading goes through the vCard
 * reader and the card mapping, then the identity is set in the note; writing hands the card and
 * its note to the vCard writer.
 */
#include "contacts/sync_mapping.h"

#include "contacts/card_mapping.h"
#include "contacts/card_writers.h"
#include "contacts/line_report.h"
#include "contacts/source_text.h"
#include "contacts/vcard_reader.h"

namespace wren::contacts {

CardState SyncMapping::imported(std::string_view vcard, std::string_view uid, bool& cut) {
  CardState state;
  SourceText source = SourceText::fromText(vcard);
  LineReport report;
  VCardReader reader(source, report);
  Contact contact;
  cut = false;
  // Without a readable card the state stays empty, carries no identity and cut is false.
  if (!reader.next(contact)) return state;
  MappingCounts counts;
  MappedCard mapped = cardOf(contact, writer_, counts);
  state.card = mapped.card;
  state.noteText = std::move(mapped.noteText);
  cut = mapped.noteCut || counts.fieldsCut > 0;
  // The identity goes into the note as the labelled line the card is known by.
  SyncFields fields = fieldsOf(state);
  // Only the rebuilt note is taken over.
  if (fields.uid != uid) {
    fields.uid = std::string(uid);
    bool fitted = true;
    const CardState withUid = stateOf(fields, fitted);
    state.noteText = withUid.noteText;
    cut = cut || !fitted;
  }
  return state;
}

std::string SyncMapping::exported(const CardState& state) {
  std::string out;
  appendVCard(out, state.card, state.noteText, VCardVersion::v3);
  return out;
}

}  // namespace wren::contacts
