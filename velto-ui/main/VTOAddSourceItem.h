#pragma once
// One checkable entry of the add-source dialog.

#include <QPointer>
#include <QPushButton>
#include <QString>

class QHBoxLayout;
class QLabel;
class QScrollArea;

class VTOAddSourceItem : public QPushButton {
	Q_OBJECT

public:
	// The bool is kept for the callers' sake; nothing reads it.
	VTOAddSourceItem(const QString &id, const QString &displayName, bool unused = false, QWidget *parent = nullptr);
	~VTOAddSourceItem() override;

	QString id() const { return m_id; }
	QString displayName() const { return m_displayName; }
	QString pictureKey() const { return m_pictureKey; }
	QScrollArea *columnArea() const { return m_columnArea; }
	void setColumnArea(QScrollArea *area) { m_columnArea = area; }

	// The picture key of a type id, as the description and icons name it.
	static QString pictureKeyFor(const QString &id);

public slots:
	void statusChanged(bool isChecked);

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;
	void resizeEvent(QResizeEvent *event) override;

private:
	void updateItemLayout(bool isNew, bool checked);
	void setIcon(bool selected);

	QString m_id;
	QString m_displayName;
	QString m_pictureKey;
	QScrollArea *m_columnArea = nullptr;
	QPointer<QLabel> m_statusLabel;
	QHBoxLayout *m_layout = nullptr;
	QHBoxLayout *m_textLayout = nullptr;
	QLabel *m_icon = nullptr;
	QLabel *m_text = nullptr;
	bool m_isNew = false;
	bool m_laidOut = false;
};
