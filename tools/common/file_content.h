#ifndef QV_TOOLS_COMMON_FILE_CONTENT_H
#define QV_TOOLS_COMMON_FILE_CONTENT_H

// What the programs make of one file: the models to draw with the shapes they show, a
// character when the file is one, the animation when the file moves, and the load report.
// The content owns everything it made; the shapes and models of a character belong to its
// actor, which the content owns.

#include <memory>
#include <string>
#include <vector>

#include "qvtoolkit/formats/load_report.h"
#include "qvtoolkit/math/vector.h"

class Actor;
class qv_Image;
class qv_IndexFaceSet;
class qv_Material;
class qv_Model;
class qv_Scene;
class qv_Shape;

namespace qvtools {

// Plays what a file animates. Frame 0 of every motion is the pose as read; frames count the
// steps of playback from there.
class Animation {
public:
    virtual ~Animation() = default;
    virtual int motionCount() const = 0;
    virtual std::string motionName(int motion) const = 0;
    // Frames of one pass of the motion; 0 when it moves nothing.
    virtual int frameCount(int motion) const = 0;
    // Poses everything as at the frame, counted from the pose as read.
    virtual void showFrame(int motion, int frame) = 0;
    // One more frame of playback (after the last, playback starts its next pass).
    virtual void advance(int motion) = 0;
    // The frame shown last.
    virtual int currentFrame() const = 0;
    // Whether the figure travels as it moves (motion capture walks away from where it
    // started), so that a picture of one frame is framed on that frame's pose.
    virtual bool travels() const { return false; }

    // The motion of that name, or the only one whose name starts with it; -1 when none or
    // more than one fit.
    int findMotion(const std::string& name) const;
    // Every motion's name, separated by commas, for a message.
    std::string motionNames() const;
};

class FileContent {
public:
    struct Part {
        std::string name;
        qv_Model* model;  // shows the shape; owned by the content or by its actor
        qv_Shape* shape;  // a qv_IndexFaceSet or a qv_IFSTexture
        bool ofActor;     // the actor's object: the actor enters it into a scene
    };

    FileContent();
    ~FileContent();
    FileContent(const FileContent&) = delete;
    FileContent& operator=(const FileContent&) = delete;

    std::string path;
    qv_LoadReport report;
    // Remarks about what was read but left out or replaced (an unreadable texture, say): the
    // file was read, yet not all of it is shown.
    std::vector<std::string> notes;

    // A shape of the content's own, shown by a new model at the origin.
    Part& addShape(const std::string& name, std::unique_ptr<qv_Shape> shape);
    // An object of the content's actor, with its model and shape.
    void addActorPart(const std::string& name, qv_Model* model, qv_Shape* shape);
    // A model the content keeps (a helper of its parts, a bone of a skeleton).
    qv_Model* makeModel();
    qv_Image* keepImage(std::unique_ptr<qv_Image> image);
    // Anything else the parts need while they live (a motion whose joints carry them).
    void keep(std::shared_ptr<void> thing) { kept.push_back(std::move(thing)); }

    const std::vector<Part>& getParts() const { return parts; }
    bool isEmpty() const { return parts.empty(); }

    void setActor(std::unique_ptr<Actor> character);
    Actor* getActor() const { return actor.get(); }
    // A character with its joints linked (it faces -z).
    bool isCharacter() const;
    void setAnimation(std::unique_ptr<Animation> moving);
    Animation* getAnimation() const { return animation.get(); }

    // Enters every part into the scene (a character through its actor, so that playback
    // hides and shows its objects).
    void addToScene(qv_Scene& scene);

    // Box around every vertex as placed now, in world coordinates; false when there is none.
    bool getBounds(qv_Vector& low, qv_Vector& high) const;

    // Objects, vertices, faces and texture coordinates of the parts into the report.
    void countParts();

    // Every part as one mesh in world coordinates (quadrilaterals cut into triangles when
    // triangles and quadrilaterals meet); false when there is no face. `material` gets the
    // first material of the file, or null.
    bool mergeInto(qv_IndexFaceSet& mesh, const qv_Material*& material) const;

private:
    std::vector<std::unique_ptr<qv_Shape>> shapes;
    std::vector<std::unique_ptr<qv_Image>> images;
    std::vector<std::unique_ptr<qv_Model>> models;
    std::unique_ptr<Actor> actor;
    std::vector<std::shared_ptr<void>> kept;
    std::unique_ptr<Animation> animation;
    std::vector<Part> parts;
};

// The mesh a shape draws: the shape itself or a textured shape's inner mesh; null for others.
const qv_IndexFaceSet* meshOf(const qv_Shape* shape);

}  // namespace qvtools

#endif
