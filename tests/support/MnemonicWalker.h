#pragma once
#include <QString>
#include <QStringList>

class QWidget;

// Finds labels that Qt would draw differently from how they are written: a single "&" in a
// button, a menu entry, a tab or a chip is taken as a mnemonic marker and vanishes from the
// drawn text ("Save & Sync" drawn as "Save  Sync"). Walks every button, every action of every
// menu (reached from the tree or from a button's menu) and every tab under `root`.
namespace MnemonicWalker {

// One line per label whose drawn text differs from its written text: where it is, the text
// as set, and the text as drawn. Empty when every label is drawn as written.
QStringList mangled(const QWidget* root);

// The drawn texts of every label found, so a test can also check the texts it expects are there.
QStringList drawnTexts(const QWidget* root);

}  // namespace MnemonicWalker

// Fails the running test with the mangled labels listed.
#define VERIFY_NO_MANGLED_LABELS(root)                                                        \
    do {                                                                                      \
        const QStringList mangledLabels = MnemonicWalker::mangled(root);                      \
        QVERIFY2(mangledLabels.isEmpty(), qPrintable(mangledLabels.join(QLatin1Char('\n')))); \
    } while (false)
