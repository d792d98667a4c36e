#pragma once
// The text templates of the downloaded "textTemplatePC" category, read once
// into one catalogue for the module, keyed by the template's numeric id.

#include <QJsonObject>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace vto::rsm {
struct Item;
}

struct text_template_info {
	QString title;
	int64_t textCount = 0;
	QString defaultText1;
	QString defaultText2;
	bool isFontSettings = false;
	bool isFont = false;
	bool isFontSize = false;
	QString fontFamily;
	QString fontWeight;
	int64_t fontSize = 0;
	bool isBoxSize = false;
	bool isHAlign = false;
	bool isLetter = false;
	int64_t hAlign = 0;
	int64_t letter = 0;
	bool isColorSettings = false;
	bool isTextColor = false;
	int64_t textColor = 0;
	QString textColorList;
	bool hasTextColorAlpha = false;
	int64_t textColorAlpha = 0;
	bool isBkColorOn = false;
	bool isBkColor = false;
	int64_t bkColor = 0;
	QString bkColorList;
	bool hasBkColorAlpha = false;
	int64_t bkColorAlpha = 0;
	bool isOutlineColorOn = false;
	bool isOutlineColor = false;
	int64_t outlineColor = 0;
	int64_t outlineSize = 0;
	bool isMotionSettings = false;
	bool isRepeat = false;
	bool isMotionSpeed = false;
	int64_t motionSpeed = 0;
};

namespace text_template {

// "left" 0, "center" 1, "right" 2, else -1 (any letter case).
int64_t alignment_code(const QString &text);
// "up" 0, "down" 1, else -1 (any letter case).
int64_t letter_code(const QString &text);
// 0xAABBGGRR of a colour text; blank and "#000000" give 0, a text that is no
// colour 0xFF000000.
uint32_t color_of(const QString &text);
// Each non-blank entry's colour in decimal, joined with ",".
QString color_list_of(const QJsonValue &list);
// The number after an itemId's last "_"; 0 without one or without a number.
int64_t template_id_of(const QString &itemId);
// One item's record, its texts in language ("en" or "ko").
text_template_info record_of(const QJsonObject &properties, const QString &title, const QString &language);

// Fills the catalogue from the resource library; read again whenever the
// library's list has changed since (a newer download, an emptied list).
void load_text_templates();
// The same from given items (the library's order), for callers that have them.
void load_text_templates_from(const QList<vto::rsm::Item> &items, const QString &language);
bool has_text_templates();
std::optional<text_template_info> find_text_template(int64_t id);
// The lowest id titled "AflowingTitle", 0 when there is none; kept once found.
int64_t default_text_template_id();
// Empties the catalogue and the default id (tests).
void reset_text_templates();

} // namespace text_template
