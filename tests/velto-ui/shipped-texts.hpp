#pragma once
// The shipped English texts, read from the locale file the way a reader of
// the file would, not through the program's own lookup: a case that checks a
// text a user sees checks what ships.

#include <QMap>
#include <QString>
#include <QTranslator>

namespace vto::test {

class ShippedTexts : public QTranslator {
public:
	ShippedTexts();
	bool isEmpty() const override { return texts.isEmpty(); }
	QString translate(const char *context, const char *sourceText, const char *disambiguation,
			  int n) const override;

	QMap<QString, QString> texts;
};

} // namespace vto::test
