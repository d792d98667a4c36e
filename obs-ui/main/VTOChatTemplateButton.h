#pragma once
// The chat-template source's tiles: a theme tile (thumbnail and name; a My
// Theme tile also carries remove and rename buttons and a selection picture)
// and a style tile of the template-list row, whose picture the style sheet
// picks by "style" and "lang".

#include <QFrame>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QString>

#include <string>

class QButtonGroup;
class QLabel;

class ChatTemplate : public QPushButton {
	Q_OBJECT
public:
	ChatTemplate(QButtonGroup *group, int id, const QString &name, const QString &imagePath, bool isCustom,
		     const QString &backgroundColor);
	ChatTemplate(QButtonGroup *group, int style, bool checked);
	~ChatTemplate() override;

	// "#RRGGBB" as it stands; anything else could reach past the style sheet
	// rule it is written into, so it gives the default.
	static QString safeBackgroundColor(const QString &color);
	static constexpr const char *defaultBackgroundColor = "#2e2e2e";

	QString name() const { return QString::fromStdString(m_name); }
	QLabel *nameLabel() const { return m_nameLabel; }
	QFrame *editFrame() const { return m_editFrame; }

signals:
	void resetSourceProperties(int removeTemplateId);

protected:
	bool event(QEvent *event) override;
	bool eventFilter(QObject *watched, QEvent *event) override;
	void showEvent(QShowEvent *event) override;

private:
	void buildEditFrame();
	void removeClicked();
	void renameClicked();
	void setShownName(const QString &name);

	QPointer<QFrame> m_editFrame;
	QLabel *m_nameLabel = nullptr;
	std::string m_name;
	QPixmap m_selectPixmap;
};
