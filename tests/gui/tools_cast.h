// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The windows the main window opens come from the tools module, which has
// its own copy of the window classes (their static libraries are linked
// into it and kept to itself). qobject_cast compares meta-objects by
// address, so it knows only the test program's copy; these compare class
// names instead and work for windows from either. Both copies are built
// from the same object files, so the test's accessors read the module's
// objects alike.

#include <QObject>
#include <QString>
#include <cstring>

namespace vorla::test {

template <class T>
T* ToolsCast(QObject* object) {
  for (const QMetaObject* m = object != nullptr ? object->metaObject() : nullptr; m != nullptr;
       m = m->superClass()) {
    if (std::strcmp(m->className(), T::staticMetaObject.className()) == 0) {
      return static_cast<T*>(object);
    }
  }
  return nullptr;
}

// The child of `parent` named `name` that is a T (of either copy).
template <class T>
T* ToolsChild(QObject* parent, const QString& name) {
  for (QObject* child : parent->findChildren<QObject*>(name)) {
    if (T* t = ToolsCast<T>(child)) return t;
  }
  return nullptr;
}

}  // namespace vorla::test
