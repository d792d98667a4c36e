#pragma once
// One channel of the settings dialog: avatar with badge, name and a check
// mark telling whether the strip shows the channel.

#include <QPushButton>
#include <QString>
#include <QVariantMap>

#include <memory>

namespace Ui {
class ChannelItem;
}

class ChannelItem : public QPushButton {
	Q_OBJECT

public:
	explicit ChannelItem(QWidget *parent = nullptr);
	~ChannelItem() override;

	// Shows the record; the check mark follows its display state without
	// announcing a selection change.
	void setData(const QVariantMap &record);
	const QVariantMap &data() const { return m_data; }
	const QString &uuid() const { return m_uuid; }

signals:
	void sigSelectionChanged(const QString &uuid, bool isChecked);

protected:
	void resizeEvent(QResizeEvent *event) override;
	void changeEvent(QEvent *event) override;

private slots:
	void onSelectStateChanged(bool checked);
	void updateTextLabel();

private:
	std::unique_ptr<Ui::ChannelItem> ui;
	QVariantMap m_data;
	QString m_uuid;
};
