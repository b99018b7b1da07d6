// O_DesignDocument: the 3-D design document, the document class of every
// FORM "TMDL" file. On top of the document model it keeps the design layers,
// the trace layers and their container, the world bounds, the Design View
// indexes, the shared view value and the credits, and it reads and writes
// the "CRED", "LAYR" and "TRAC" chunks (design_chunks.h).
//
// This holds the model's side: set-up and tear-down, the parts it makes,
// its chunks, its notice handling, bounds and rescale check, and export
// routing. The windows it opens by kind (Design Views, editors, palettes)
// come with the design views' frames.
#pragma once

#include <cstdint>

#include "design/design_bounds.h"
#include "design/design_chunks.h"
#include "document/document.h"

class O_DesignObject;

// The parts the design document makes.
constexpr int16_t PART_ADDED_OBJECTS = 26;
constexpr int16_t PART_LAYER_LIST = 27;
constexpr int16_t PART_VIEW_INDEXES = 28;

// Export formats that are movies, which the Walk View writes.
constexpr bool IsMovieFormat(int16_t format) { return format == 4 || format == 5 || format == 12 || format == 14; }
constexpr int16_t WALK_VIEW_KIND = 67;

class O_DesignDocument : public O_Document {
public:
    void Init(O_Object* owner) override;
    void Destroy() override;
    O_Object* MakePart(O_Commander* requester, int16_t kind) override;
    void Broadcast(uintptr_t sender, int16_t type, int16_t reason, int16_t extra) override;
    // Refuses scales that leave the range (1); otherwise the document's
    // rescale, and the depth box follows only when that accepted.
    int16_t Validate(double factor) override;
    int16_t Export(O_FileStream* stream, int16_t format) override;
    O_World* CreateWorld() override;
    int16_t ReadExtraChunk(O_Stream* stream, uint32_t tag) override;
    int16_t WriteHeadChunks(O_Stream* stream) override { return WriteCredits(&parts, stream); }
    int16_t WriteTailChunks(O_Stream* stream) override { return WriteLayers(&parts, stream); }

    void SetSharedViewValue(uintptr_t value) { sharedViewValue = value; }
    uintptr_t GetSharedViewValue() const { return sharedViewValue; }
    void GetWorldBounds(Vec3* minimum, Vec3* maximum) const;
    // 1 when the bounds changed (only the root or its direct children count).
    int16_t GrowBounds(const O_Object3D* object);

    DesignDocumentParts parts = {};
    O_Array* viewIndexes = nullptr;  // int16_t, -1 a free index
    WorldBounds bounds = {};
    uintptr_t sharedViewValue = 0;

private:
    DepthBox GetDepthBox() const;
    void SetDepthBox(const DepthBox& box);
    void LoadedNotice();
    void NewDocumentNotice();
};
