// The save records as the game's C# build declares them. Compiled into an assembly named
// Assembly-CSharp so that the written files carry the same library name as the game's own.
using System;
using System.Collections.Generic;

namespace Lumora
{
    public interface ISaveObject
    {
        void Flush();
    }

    [Serializable]
    public class SavedDataContainer
    {
        public int hash;
        public string json;
        public bool Restored { get; set; }
        [NonSerialized] private ISaveObject saveObject;

        public SavedDataContainer(int hash, string json, bool restored)
        {
            this.hash = hash;
            this.json = json;
            Restored = restored;
            saveObject = null;
        }

        public ISaveObject SaveObject { get { return saveObject; } }
    }

    [Serializable]
    public class GlobalSave
    {
        public string buildId;
        public int levelId;
        public SavedDataContainer[] saveObjects;
        public List<SavedDataContainer> saveObjectsList;
        public float gameTime;
        public DateTime lastExitTime;
        public float lastFlushTime;
        public float Time { get; set; }
    }
}
