#include "qr/function_patterns.h"

namespace symdec::qr {
namespace {

constexpr uint8_t kNotFixed = 0xFF;

// Writes the reference value of one module and lists the module the first
// time it is set (timing lines and alignment patterns overlap from version 7
// on, with the same expected values).
class PatternWriter {
public:
    explicit PatternWriter(QrWorkspace& workspace) : ws_(workspace) {
        for (int row = 0; row < ws_.size; ++row) {
            for (int column = 0; column < ws_.size; ++column) ws_.reference.at(row, column) = kNotFixed;
        }
        ws_.fixedModuleCount = 0;
    }

    void Set(int row, int column, uint8_t value) {
        uint8_t& cell = ws_.reference.at(row, column);
        if (cell == kNotFixed) {
            ws_.fixedModules[static_cast<size_t>(ws_.fixedModuleCount++)] =
                ModulePosition{static_cast<uint8_t>(row), static_cast<uint8_t>(column)};
        }
        cell = value;
    }

    // The 8 x 8 square of a finder pattern and its separator in a symbol
    // corner: module (i, j) of the square lies at (cornerRow + rowStep i,
    // cornerColumn + columnStep j); row and column 7 are the light separator.
    void FinderWithSeparator(int cornerRow, int cornerColumn, int rowStep, int columnStep) {
        for (int i = 0; i < 8; ++i) {
            for (int j = 0; j < 8; ++j) {
                const uint8_t value = i < 7 && j < 7 ? FinderModule(i, j) : 0;
                Set(cornerRow + rowStep * i, cornerColumn + columnStep * j, value);
            }
        }
    }

    // Alternating line starting dark at even positions, from `first` to `last`.
    void TimingRow(int row, int first, int last) {
        for (int k = first; k <= last; ++k) Set(row, k, static_cast<uint8_t>(k % 2 == 0));
    }
    void TimingColumn(int column, int first, int last) {
        for (int k = first; k <= last; ++k) Set(k, column, static_cast<uint8_t>(k % 2 == 0));
    }

    void Alignment(int centreRow, int centreColumn) {
        for (int i = 0; i < 5; ++i) {
            for (int j = 0; j < 5; ++j) Set(centreRow - 2 + i, centreColumn - 2 + j, AlignmentModule(i, j));
        }
    }

    // Both version-information blocks: bit i (least significant first) at
    // (size - 11 + i mod 3, i div 3) near the bottom-left finder pattern and
    // transposed near the top-right one.
    void VersionInformation(uint32_t codeword) {
        for (int i = 0; i < 18; ++i) {
            const uint8_t bit = static_cast<uint8_t>(codeword >> i & 1u);
            Set(ws_.size - 11 + i % 3, i / 3, bit);
            Set(i / 3, ws_.size - 11 + i % 3, bit);
        }
    }

private:
    QrWorkspace& ws_;
};

void BuildQrPatterns(QrWorkspace& ws, PatternWriter& writer) {
    const int last = ws.size - 1;
    writer.FinderWithSeparator(0, 0, 1, 1);
    writer.FinderWithSeparator(0, last, 1, -1);
    writer.FinderWithSeparator(last, 0, -1, 1);
    writer.TimingRow(6, 8, ws.size - 9);
    writer.TimingColumn(6, 8, ws.size - 9);
    const AlignmentCentres centres = AlignmentPatternCentres(ws.version);
    for (int i = 0; i < centres.count; ++i) {
        for (int j = 0; j < centres.count; ++j) {
            const bool nearFinder = (i == 0 && j == 0) || (i == 0 && j == centres.count - 1) ||
                                    (i == centres.count - 1 && j == 0);
            if (!nearFinder) writer.Alignment(centres.position[static_cast<size_t>(i)], centres.position[static_cast<size_t>(j)]);
        }
    }
    if (ws.version >= 7) writer.VersionInformation(VersionCodeword(ws.version));
}

void BuildMicroPatterns(QrWorkspace& ws, PatternWriter& writer) {
    writer.FinderWithSeparator(0, 0, 1, 1);
    writer.TimingRow(0, 8, ws.size - 1);
    writer.TimingColumn(0, 8, ws.size - 1);
}

}  // namespace

void BuildFixedPatterns(QrWorkspace& workspace) {
    PatternWriter writer(workspace);
    if (workspace.micro) {
        BuildMicroPatterns(workspace, writer);
    } else {
        BuildQrPatterns(workspace, writer);
    }
}

int CountFixedPatternErrors(const QrWorkspace& workspace) {
    int errors = 0;
    for (int i = 0; i < workspace.fixedModuleCount; ++i) {
        const ModulePosition p = workspace.fixedModules[static_cast<size_t>(i)];
        errors += workspace.modules.at(p.row, p.column) != workspace.reference.at(p.row, p.column);
    }
    return errors;
}

}  // namespace symdec::qr
