// libFuzzer target: any bytes through the vCard reader, the value decoders,
// the birthday rules, the import plan and the writer.
#include "formats/contactmapping.h"
#include "formats/vcard.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace gw::vcard;
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const ParseResult parsed = parse(bytes);
    for (const CardResult &result : parsed.cards) {
        if (!result.card)
            continue;
        Card card = *result.card;
        for (const ContentLine &line : card.lines) {
            (void)textValue(line);
            (void)components(line);
            (void)binaryValue(line, 1 << 16);
            (void)parseBirthday(line);
        }
        // Written back untouched, the card reads as the same lines.
        const ParseResult again = parse(write(card));
        if (again.cards.size() != 1 || !again.cards[0].card ||
            again.cards[0].card->lines.size() != card.lines.size())
            __builtin_trap();
        gw::BirthdayEntry entry = entryFromCard(card, {24, 12, 2026});
        entry.birthYear = "1970";
        updateCardFromEntry(card, entry);
        (void)parse(write(card));
    }
    gw::BirthdayList list;
    (void)planImport(parsed, list, {24, 12, 2026});
    return 0;
}
