#pragma once
// The share window of one channel's broadcast: its page, its link to copy,
// and the links that share it elsewhere.

#include <QDialog>
#include <QVariantMap>

// TODO(VTOShareSourceItem): the avatar, the link and its copy and share buttons; until then it closes at once.
class VTOShareSourceItem : public QDialog {
	Q_OBJECT
public:
	explicit VTOShareSourceItem(QWidget *parent = nullptr);

	void initInfo(const QVariantMap &record);

signals:
	void UrlCopied();

private:
	QVariantMap m_record;
};
