#pragma once
// The chat-template font picker: one picture button a font, the first five
// on one line and the others behind a "more" button, one of them chosen.

#include <host-api/text-motion-template.h>

#include <QFrame>
#include <QList>
#include <QPushButton>
#include <QString>

class QAbstractButton;
class QButtonGroup;
class QLabel;

class FontButton : public QPushButton {
	Q_OBJECT
public:
	FontButton(const QString &resourceName, int width, int height, QWidget *parent = nullptr);

	// A name fit for a resource path; anything else shows no picture, as a
	// picture path lands inside a style sheet rule.
	static bool isSafeResourceName(const QString &name);
	QString shownImage() const { return m_shown; }

protected:
	bool event(QEvent *event) override;
	void checkStateSet() override;

private:
	void showImage(const QString &path);

	QLabel *m_label = nullptr;
	QString m_normalImage;
	QString m_overImage;
	QString m_selectImage;
	QString m_shown;
};

class FontSelectionWindow : public QFrame {
	Q_OBJECT
public:
	FontSelectionWindow(const QList<ChatFontInfo> &fonts, const QString &currentFamily, QWidget *parent = nullptr);

	QButtonGroup *buttonGroup() const { return m_group; }

signals:
	void clickFontBtn(QAbstractButton *button);

private:
	QButtonGroup *m_group = nullptr;
};
