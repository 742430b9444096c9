#ifndef QVTOOLKIT_ACTOR_ACTOR_H
#define QVTOOLKIT_ACTOR_ACTOR_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qvtoolkit/actor/motion.h"
#include "qvtoolkit/scene/model.h"
#include "qvtoolkit/shape/material.h"

class qv_Image;
class qv_Scene;
struct qv_LoadReport;
class qv_Shape;

// The animated character. Object 0 is the mesh-less base object "<base>"; objects 1 to
// objectCount - 1 are the object chunks of the model file in file order, and joint i
// belongs to object i. After loading, the models form one tree: baseModel is the root,
// joint model 0 hangs under it, every other joint model under the joint its parent entry
// names, and object model i under joint model i. Only the object models carry shapes and
// are entered into a scene. The actor owns its models, meshes and images.
class Actor {
public:
    Actor();
    ~Actor();
    Actor(const Actor&) = delete;
    Actor& operator=(const Actor&) = delete;

    // Deletes the character (leaving the scene it was entered into without its models)
    // and empties every list; the actor is then as after construction.
    void clear();

    // Builds the character from a Metasequoia text file; textures are read from the
    // file's directory. False (actor empty, the failure reported) when it is incomplete.
    bool loadObject(const std::string& path);
    // The same from the bytes of such a file; `path` still names the file (its directory
    // holds the textures).
    bool loadObjectData(std::string_view text, const std::string& path);
    // Reads a joint setup file onto the loaded character and links the joint tree.
    // A report, when given, gets the reason and line of a failure (the load is the same).
    bool loadJoint(const std::string& path, qv_LoadReport* report = nullptr);
    // The same from the text of such a file.
    bool loadJointData(std::string_view text, qv_LoadReport* report = nullptr);
    // Appends one motion read from a motion file; false leaves the motion lists as they were.
    bool loadMotion(const std::string& path, qv_LoadReport* report = nullptr);
    // The same from the text of such a file.
    bool loadMotionData(std::string_view text, qv_LoadReport* report = nullptr);

    // What loadObject's own scan of a model file finds, nothing loaded; lines are 1-based.
    struct ModelScan {
        std::vector<std::string> objectNames;            // entry 0 is "<base>"
        std::vector<std::int32_t> objectMaterialIndex;   // of objects 1 ... n - 1
        std::vector<std::string> textureNames;
        std::vector<std::int32_t> materialTextureIndex;  // per material; -1 for none
        std::vector<int> objectLines;                    // of objects 1 ... n - 1
        std::vector<int> materialIndexLines;             // the M(...) line of each of them
        std::vector<int> materialLines;                  // per material
        int failedLine = 0;                              // the object whose scan failed
    };
    // False where loadObject fails the scan ("Enum Object Error.").
    static bool scanModel(std::string_view text, ModelScan& scan);

    // Enters every object model into the scene and remembers the scene, which must outlive
    // the actor or its next clear.
    void addToScene(qv_Scene& scene);
    // Carrier of the whole character: moving it moves everything.
    qv_Model& getBaseModel() { return baseModel; }

    // Advances motion m by one frame and poses every joint; false for a motion of length 0.
    bool playMotion(std::int32_t m);
    bool isMotionFinished(std::int32_t m) const;
    void setNowFrame(std::int32_t m, std::int32_t frame);

    // Read access.
    std::int32_t getObjectCount() const { return objectCount; }
    const std::string& getFileName() const { return fileName; }
    const std::vector<std::string>& getObjectNames() const { return objectNames; }
    // Models of object i (null outside 0 ... objectCount - 1).
    qv_Model* getJointModel(std::int32_t i) const;
    qv_Model* getObjectModel(std::int32_t i) const;
    // Mesh of object i (a qv_IndexFaceSet or a qv_IFSTexture), null for object 0 and
    // outside the objects.
    qv_Shape* getShape(std::int32_t i) const;
    const std::vector<qv_Material>& getMaterials() const { return materials; }
    const std::vector<std::int32_t>& getObjectMaterialIndex() const { return objectMaterialIndex; }
    const std::vector<std::string>& getTextureNames() const { return textureNames; }
    // Image of texture k (null outside the textures).
    qv_Image* getTexture(std::int32_t k) const;
    const std::vector<std::int32_t>& getMaterialTextureIndex() const { return materialTextureIndex; }
    const std::map<std::int32_t, std::int32_t>& getParentTable() const { return parentTable; }
    bool isTreeBuilt() const { return treeBuilt; }
    const std::vector<Motion>& getMotions() const { return motions; }
    const std::vector<std::int32_t>& getMotionFrames() const { return motionFrames; }
    const std::vector<std::int32_t>& getMotionLengths() const { return motionLengths; }
    std::int32_t getCurrentMotion() const { return currentMotion; }
    std::int32_t getLoopCount() const { return loopCount; }
    qv_Scene* getScene() const { return scene; }

private:
    // The model file's own scan over its bytes: materials, texture names, object names and
    // material numbers, appended to the (cleared) lists. False when an object has no
    // material number.
    bool scanObjectFile(std::string_view text);
    bool loadTextures(const std::string& dir);
    // One mesh per object from the model file's bytes.
    bool loadMeshes(std::string_view fileBytes);
    void buildJointTree();
    void updateSceneEntries(std::int32_t m);

    std::vector<std::unique_ptr<qv_Model>> jointModels;
    std::vector<std::unique_ptr<qv_Shape>> shapes;
    std::vector<std::unique_ptr<qv_Model>> objectModels;
    std::vector<qv_Material> materials;
    std::vector<std::int32_t> objectMaterialIndex;
    std::vector<std::unique_ptr<qv_Image>> textures;
    std::vector<std::string> textureNames;
    std::vector<std::int32_t> materialTextureIndex;
    std::string fileName;
    std::int32_t objectCount = 0;
    std::vector<std::string> objectNames;
    std::map<std::int32_t, std::int32_t> parentTable;
    bool treeBuilt = false;
    std::vector<Motion> motions;
    std::vector<std::int32_t> motionFrames;
    std::vector<std::int32_t> motionLengths;
    std::int32_t currentMotion = 0;
    std::int32_t loopCount = 0;
    qv_Scene* scene = nullptr;
    qv_Model baseModel;

    // Where the scan found things, when scanModel asks for them (the starts of the lines).
    struct ScanPlaces {
        std::vector<const char*> objects, materialIndices, materials;
        const char* failed = nullptr;
    };
    ScanPlaces* scanPlaces = nullptr;
};

#endif
