#pragma once
// The question whether a shopping broadcast may also be shown outside the
// service (external exposure): exec gives 1 when the broadcaster agrees.

#include <QPointer>
#include <QWidget>

class VTOShoppingHostChannel {
public:
	explicit VTOShoppingHostChannel(QWidget *parent = nullptr) : m_parent(parent) {}

	int exec();

private:
	QPointer<QWidget> m_parent;
};
